"""One frame over many files: the same rows as the per-file frames stacked, with a path column."""

import numpy as np
import pandas as pd
import pytest

import tarn
from conftest import EXAMPLE


def stacked(files, name, **kwargs):
    """The independent way: one frame per file, concatenated by pandas."""
    frames = []
    for f in files:
        frame = tarn.parse(f).frame(name, **kwargs)
        frame.insert(0, "path", str(f))
        frames.append(frame)
    out = pd.concat(frames, ignore_index=True)
    out["path"] = pd.Categorical(out["path"], categories=[str(f) for f in files])
    return out


@pytest.mark.parametrize("derived", [False, True])
def test_read_hit_objects_equals_the_files_stacked(corpus, derived):
    files = tarn.find_beatmaps(corpus)
    table = tarn.read_hit_objects(files, threads=2, derived=derived)
    pd.testing.assert_frame_equal(table, stacked(files, "hit_objects", derived=derived))
    # A directory gives the same rows.
    assert len(tarn.read_hit_objects(corpus)) == len(table)


def test_read_timing_points_and_summaries(corpus):
    files = tarn.find_beatmaps(corpus)
    pd.testing.assert_frame_equal(tarn.read_timing_points(files), stacked(files, "timing_points"))
    pd.testing.assert_frame_equal(tarn.read_summaries(files), tarn.summary_frame(files))


def test_empty_and_repeated_inputs():
    empty = tarn.read_hit_objects([])
    assert len(empty) == 0 and list(empty.columns) == ["path"] + list(tarn.parse(EXAMPLE).frame("hit_objects").columns)
    twice = tarn.read_hit_objects([EXAMPLE, EXAMPLE])
    assert twice["path"].cat.categories.tolist() == [str(EXAMPLE)]
    assert len(twice) == 2 * len(tarn.parse(EXAMPLE).hit_objects)


def test_an_unreadable_file_raises(tmp_path):
    with pytest.raises(FileNotFoundError):
        tarn.read_hit_objects([EXAMPLE, tmp_path / "gone.osu"])


def test_the_deprecated_scan_still_lists_files(corpus):
    with pytest.warns(DeprecationWarning, match="find_beatmaps"):
        assert tarn.scan(corpus) == tarn.find_beatmaps(corpus)


def test_frames_built_from_blocks_equal_pandas_own_constructor(corpus):
    from tarn._frames import array_columns, object_columns

    for f in tarn.find_beatmaps(corpus)[:4]:
        b = tarn.parse(f)
        for name in (*tarn.ARRAY_NAMES, "derived"):
            columns = (object_columns(b.hit_objects, b.derived, True) if name == "hit_objects"
                       else array_columns(b.array(name), name))
            expected = pd.DataFrame(columns)
            got = b.frame(name, derived=True) if name == "hit_objects" else b.frame(name)
            pd.testing.assert_frame_equal(got, expected)
            got.iloc[:1] = got.iloc[:1]  # writable, like any frame: no view of the Beatmap
            assert b.array(name).flags.writeable is False
