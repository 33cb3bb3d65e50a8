"""Dask: the frames computed on a real distributed cluster (two worker processes) equal the
local result, partitioned by groups of files."""

import pandas as pd
import pytest

import tarn
import tarn.dask


def test_cluster_results_equal_local_results(corpus):
    distributed = pytest.importorskip("distributed")
    summaries = tarn.dask.read_summaries(corpus, files_per_partition=5)
    objects = tarn.dask.read_hit_objects(str(corpus / "**" / "*.osu"), files_per_partition=5)
    assert summaries.npartitions == 5 and objects.npartitions == 5
    local_summaries = summaries.compute(scheduler="sync")
    local_objects = objects.compute(scheduler="threads")

    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None, silence_logs=40) as cluster:
        with distributed.Client(cluster) as client:
            assert len(client.scheduler_info()["workers"]) == 2
            cluster_summaries, cluster_objects = client.compute([summaries, objects], sync=True)
            # Two separate worker processes, each importing the package on its own.
            pids = client.run(lambda: (__import__("os").getpid(), __import__("tarn").__file__))
    assert len({pid for pid, _ in pids.values()}) == 2
    pd.testing.assert_frame_equal(cluster_summaries, local_summaries)
    pd.testing.assert_frame_equal(cluster_objects, local_objects)

    # And the local result is the package's own, file by file.
    expected = tarn.summary_frame(tarn.find_beatmaps(corpus))
    pd.testing.assert_frame_equal(local_summaries.reset_index(drop=True), expected)
    per_file = local_objects.groupby("path", sort=False).size()
    files = tarn.find_beatmaps(corpus)
    assert per_file.to_dict() == {f: len(tarn.parse(f).hit_objects) for f in files}
    assert list(local_objects.columns[:2]) == ["path", "X"]
    # Each partition is the local reader's frame, the path as plain text.
    local = tarn.read_hit_objects(files)
    pd.testing.assert_frame_equal(local_objects.reset_index(drop=True),
                                  local.assign(path=local["path"].astype(object)))


def test_bad_arguments():
    with pytest.raises(ValueError, match="files_per_partition must be at least 1, got 0"):
        tarn.dask.read_summaries(["a.osu"], files_per_partition=0)
    with pytest.raises(FileNotFoundError, match="no beatmap files"):
        tarn.dask.read_hit_objects("/nonexistent/**/*.osu")
