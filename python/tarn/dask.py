"""Corpora past one machine: Dask DataFrames partitioned by groups of files.

    >>> import tarn.dask
    >>> summaries = tarn.dask.read_summaries("corpus/**/*.osu")
    >>> objects = tarn.dask.read_hit_objects("corpus/")
    >>> objects.groupby("file").Time.max().compute()          # any Dask scheduler

Each partition parses its files when it is computed, on whichever worker runs it; only the list
of paths travels, so the files must be readable at the same paths on every worker (a shared
file system). The engine is found on each worker as on this machine.
"""

import functools

import dask.dataframe as dd
import pandas as pd

from . import _tarn
from ._files import resolve_paths
from ._frames import OBJECT_KINDS, SUMMARY_COLUMNS, rows_to_frame, summary_rows

__all__ = ["read_summaries", "read_hit_objects"]


def _groups(paths_or_glob, files_per_partition):
    if not isinstance(files_per_partition, int) or isinstance(files_per_partition, bool):
        raise TypeError(f"files_per_partition must be an int, got {files_per_partition!r}")
    if files_per_partition < 1:
        raise ValueError(f"files_per_partition must be at least 1, got {files_per_partition}")
    files = resolve_paths(paths_or_glob)
    if not files:
        raise FileNotFoundError(f"no beatmap files found for {paths_or_glob!r}")
    return [files[i : i + files_per_partition] for i in range(0, len(files), files_per_partition)]


def _summary_meta():
    return rows_to_frame([]).rename(columns={"path": "file"})


def _summary_partition(files, backend):
    # One thread per partition: the scheduler already runs partitions side by side.
    frame = rows_to_frame(summary_rows(files, threads=1, backend=backend))
    return frame.rename(columns={"path": "file"})


def read_summaries(paths_or_glob, *, files_per_partition=64, backend=None):
    """A dask DataFrame of one row per file: a `file` column (the path), then the columns of
    tarn.summary_frame. paths_or_glob: a directory, a glob pattern (``**`` allowed) or an
    iterable of paths. Unreadable files get a row with their `error`."""
    groups = _groups(paths_or_glob, files_per_partition)
    return dd.from_map(
        functools.partial(_summary_partition, backend=backend),
        groups,
        meta=_summary_meta(),
        label="tarn-summaries",
        enforce_metadata=False,
    )


def _hit_object_meta():
    dtype = _tarn.array_dtype("hit_objects")
    columns = {"file": pd.Series(dtype=object)}
    for field in dtype.names:
        columns[field] = pd.Series(dtype=dtype.fields[field][0])
    columns["Kind"] = pd.Series(pd.Categorical([], categories=OBJECT_KINDS))
    return pd.DataFrame(columns)


def _hit_object_partition(files, backend):
    frames = []
    for path, beatmap in zip(
        files, _tarn.parse_many(files, threads=1, backend=backend, errors="raise")
    ):
        frame = beatmap.frame("hit_objects")
        frame.insert(0, "file", path)
        frames.append(frame)
    if not frames:
        return _hit_object_meta()
    return pd.concat(frames, ignore_index=True)


def read_hit_objects(paths_or_glob, *, files_per_partition=64, backend=None):
    """A dask DataFrame of every hit object of every file: a `file` column (the path), then the
    columns of Beatmap.frame("hit_objects"). A file that cannot be read fails its partition with
    its FileNotFoundError / OSError."""
    groups = _groups(paths_or_glob, files_per_partition)
    return dd.from_map(
        functools.partial(_hit_object_partition, backend=backend),
        groups,
        meta=_hit_object_meta(),
        label="tarn-hit-objects",
        enforce_metadata=False,
    )
