"""Inputs without surprises: what each kind of source means, and a standard exception naming the
argument for anything else."""

import os
import pathlib
import subprocess
import sys
import warnings

import pytest

import tarn
from conftest import EXAMPLE

TEXT = EXAMPLE.read_bytes()


def test_paths_and_bytes_like_sources_give_the_same_map():
    expected = tarn.parse(TEXT).to_dict()
    for source in [str(EXAMPLE), EXAMPLE, pathlib.PurePath(EXAMPLE), TEXT, bytearray(TEXT),
                   memoryview(TEXT)]:
        assert tarn.parse(source).to_dict() == expected, type(source)
    assert tarn.parse_text(TEXT.decode("utf-8")).to_dict() == expected


@pytest.mark.parametrize("text", [
    "osu file format v14",                      # the version line alone
    "\ufeffosu file format v14",                # after a byte-order mark
    "[General]\nMode: 0\n",                     # any line break
    "Title:x\r",
])
def test_beatmap_text_as_str_is_a_type_error_that_says_what_to_do(text):
    with pytest.raises(TypeError, match=r"pass its bytes .* tarn\.parse_text"):
        tarn.parse(text)
    assert tarn.parse_text(text).format_version in (0, 14)


def test_bytes_that_look_like_a_path_warn():
    for name in [b"song.osu", b"maps/Song [Hard].OSU", b"/tmp/x"]:
        with pytest.warns(UserWarning, match="look like a file name"):
            tarn.parse(name)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        tarn.parse(b"")
        tarn.parse(b"osu file format v14\n")
        tarn.parse(b"[General]")


def test_surrogate_escaped_paths_still_work(tmp_path):
    name = os.fsdecode(b"caf\xe9.osu")  # not UTF-8: a surrogate escape in the str
    (tmp_path / name).write_bytes(TEXT)
    assert tarn.parse(str(tmp_path / name)).title == "Tarn Test Track"


def test_parse_many_takes_paths_and_bytes_together():
    results = list(tarn.parse_many([EXAMPLE, TEXT, bytearray(TEXT[:200]), str(EXAMPLE)], threads=2))
    assert [r.title for r in results] == ["Tarn Test Track", "Tarn Test Track", "",
                                          "Tarn Test Track"]
    assert results[2].format_version == 14 and len(results[2].hit_objects) == 0
    with pytest.raises(TypeError, match="paths .* or bytes-like objects, got int at position 1"):
        tarn.parse_many([EXAMPLE, 3])


@pytest.mark.parametrize("value,ok", [("scalar", True), ("AVX2", None), ("auto", True),
                                      ("", True), ("avx512", False), ("sclar", False)])
def test_an_unknown_tarn_backend_is_an_error(value, ok):
    if ok is None:
        ok = tarn.cpu_supports_avx2()
    code = "import tarn; print(tarn.parse(b'osu file format v14\\n').format_version)"
    env = dict(os.environ, TARN_BACKEND=value)
    run = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True)
    if ok:
        assert run.returncode == 0 and run.stdout.strip() == "14", run.stderr
    else:
        assert run.returncode != 0 and "unknown TARN_BACKEND" in run.stderr


@pytest.mark.parametrize("call,error,words", [
    (lambda: tarn.parse(3), TypeError, "source must be a path"),
    (lambda: tarn.parse(memoryview(TEXT)[::2]), TypeError, "source must be a path"),
    (lambda: tarn.parse(TEXT, mmap="yes"), TypeError, "mmap"),
    (lambda: tarn.parse_text(TEXT), TypeError, "text"),
    (lambda: tarn.parse(TEXT, backend="gpu"), ValueError, "unknown backend"),
    (lambda: tarn.parse_many(TEXT), TypeError, "paths must be an iterable"),
    (lambda: tarn.read_hit_objects([EXAMPLE], threads=0), ValueError, "threads must be"),
    (lambda: tarn.read_hit_objects(TEXT), TypeError, "expected a directory"),
])
def test_bad_arguments_raise_standard_exceptions(call, error, words):
    with pytest.raises(error, match=words):
        call()
