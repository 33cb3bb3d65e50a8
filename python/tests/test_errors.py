"""Errors: unreadable paths as the matching OSError, bad source types and arguments as
TypeError/ValueError naming the value, no engine as tarn.EngineError; bad input never raises,
and random bytes or random arguments never crash the interpreter."""

import errno
import os
import pathlib
import random
import subprocess
import sys

import numpy as np
import pytest

import tarn
from conftest import EXAMPLE


def test_unreadable_paths_raise_the_matching_os_error(tmp_path):
    unreadable = tmp_path / "locked.osu"
    unreadable.write_bytes(b"osu file format v14\n")
    unreadable.chmod(0)
    cases = [
        (tmp_path / "missing.osu", FileNotFoundError, errno.ENOENT),
        (tmp_path, IsADirectoryError, errno.EISDIR),
        (str(tmp_path / "no" / "such" / "dir.osu"), FileNotFoundError, errno.ENOENT),
    ]
    if os.geteuid() != 0:  # root reads anything
        cases.append((unreadable, PermissionError, errno.EACCES))
    for path, error, code in cases:
        with pytest.raises(error) as caught:
            tarn.parse(path)
        assert caught.value.errno == code and caught.value.filename == str(path)
        assert isinstance(caught.value, OSError)


@pytest.mark.parametrize(
    "source, kwargs, error, message",
    [
        (42, {}, TypeError, "source must be a path .* got int"),
        (None, {}, TypeError, "got NoneType"),
        ([b"osu"], {}, TypeError, "got list"),
        (np.zeros((4, 4))[:, 1], {}, TypeError, "got numpy.ndarray"),  # not contiguous
        ("a\0b.osu", {}, ValueError, "NUL"),
        (b"", {"sections": ["metadata", "storyboard"]}, ValueError, "unknown section 'storyboard'"),
        (b"", {"sections": 5}, TypeError, "sections must be None, a str or an iterable of str"),
        (b"", {"sections": [b"general"]}, TypeError, "section names must be str, got b'general'"),
        (b"", {"backend": "sse"}, ValueError, "unknown backend 'sse'"),
        (b"", {"backend": 1}, TypeError, "backend must be None"),
    ],
)
def test_bad_arguments_raise_naming_the_value(source, kwargs, error, message):
    with pytest.raises(error, match=message):
        tarn.parse(source, **kwargs)


def test_no_engine_raises_engine_error_listing_the_places_searched(tmp_path):
    script = (
        "import tarn\n"
        "try:\n"
        "    tarn.parse(b'osu file format v14')\n"
        "except tarn.EngineError as e:\n"
        "    print(str(e))\n"
    )
    env = dict(os.environ, TARN_ENGINE_DIR=str(tmp_path))
    out = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True,
                         check=True).stdout
    assert "cannot find the Tarn engine library" in out and str(tmp_path) in out


def test_bad_lines_are_counted_never_raised():
    text = (b"osu file format v14\n[General]\nMode: banana\n[TimingPoints]\nx,y\n"
            b"[HitObjects]\n1,2\n100,100,833,1,2,0:0:0:0:\n\xff\xfe,\x00,\n")
    b = tarn.parse(text)
    assert b.error_count == 4 and len(b.hit_objects) == 1


def test_text_that_is_not_utf8_is_repaired_as_python_decodes():
    raw = b"Caf\xe9 \xe3\x81 ok \xe3\x81\x82 \xff"  # Latin-1, a cut sequence, a valid one, junk
    b = tarn.parse(b"osu file format v14\n[Metadata]\nTitle:" + raw + b"\nArtist:plain\n")
    assert b.raw("title") == raw
    assert b.title == "Caf\ufffd \ufffd ok \u3042 \ufffd" == raw.decode("utf-8", "replace")
    assert b.artist == "plain" and b.summary()["Title"] == b.title
    with pytest.raises(ValueError, match="'circle_size' is not a text field"):
        b.raw("circle_size")


def test_random_bytes_and_random_arguments_never_crash(tmp_path):
    rng = random.Random(12)
    seed = EXAMPLE.read_bytes()
    values = [None, 0, -1, 2**70, 1.5, float("nan"), "", "x", b"", b"\x00", [], {}, (), object(),
              ["all"], ["general", 3], "avx2", "scalar", np.arange(3), memoryview(b"abc"),
              pathlib.Path(tmp_path), bytearray(b"[HitObjects]\n1,1,1,1,1"), lambda: 0]
    for _ in range(1500):
        data = bytearray(seed)
        for _ in range(rng.randint(0, 40)):
            data[rng.randrange(len(data))] = rng.randrange(256)
        if rng.random() < 0.3:
            data = bytes(rng.randrange(256) for _ in range(rng.randint(0, 300)))
        b = tarn.parse(bytes(data), backend=rng.choice([None, "scalar"]))
        b.summary(), b.to_dict(), [b.array(n) for n in tarn.ARRAY_NAMES], b.all_slider_points()
        for name in ("hit_sample", "edge_sounds", "edge_sets"):
            b.text_spans(name)
        lines = b.rejected_lines(unhandled=True)
        assert sum(l.count for l in lines if l.verdict == "rejected") == b.error_count
    calls = [
        lambda v, w: tarn.parse(v, sections=w),
        lambda v, w: tarn.parse(v, backend=w),
        lambda v, w: list(tarn.parse_many(v, threads=w)),
        lambda v, w: tarn.parse(EXAMPLE).hit_sample(v, raw=w),
        lambda v, w: tarn.parse(EXAMPLE).slider_points(v),
        lambda v, w: tarn.parse(EXAMPLE).array(v),
        lambda v, w: tarn.parse(EXAMPLE).raw(v),
        lambda v, w: tarn.find_beatmaps(v),
        lambda v, w: tarn.summary_frame(v, threads=w),
    ]
    for _ in range(600):
        call = rng.choice(calls)
        try:
            call(rng.choice(values), rng.choice(values))
        except (TypeError, ValueError, OSError, IndexError, OverflowError):
            pass
