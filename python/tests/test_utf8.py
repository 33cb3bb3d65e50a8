"""Text that is not UTF-8 reads as Python's own decoder reads it (one U+FFFD per maximal
ill-formed run), in the package and in `tarn dump`."""

import json
import random
import subprocess

import pytest

import tarn

CASES = [
    b"caf\xe9",                  # a lead byte at the end
    b"\xe3\x81 ok",              # a cut three-byte sequence: one replacement
    b"\xf0\x9f\x8e",             # a cut four-byte sequence
    b"\xed\xa0\x80",             # a surrogate: three replacements
    b"\xc0\x80\xc1\xbf",         # overlong two-byte forms
    b"\xe0\x80\x80",             # an overlong three-byte form
    b"\xf4\x90\x80\x80",         # above U+10FFFF
    b"\xf5\xff\xfe",             # bytes that start nothing
    b"\x80\xbf a \xe2\x82",      # lone continuation bytes, then a cut sequence
    b"ok \xe2\x82\xac \xf0\x90\x80",
]


def random_cases(count=60, seed=3):
    rng = random.Random(seed)
    alphabet = [b"a", b"\x80", b"\xbf", b"\xc2", b"\xe0", b"\xe2", b"\xed", b"\xf0", b"\xf4",
                b"\xa0", b"\x90", b"\xff", b"\xe2\x82\xac"]
    return [b"".join(rng.choice(alphabet) for _ in range(rng.randint(1, 8))) for _ in range(count)]


def beatmap(title):
    return b"osu file format v14\n[Metadata]\nTitle:" + title + b"\nArtist:x\n"


@pytest.mark.parametrize("raw", CASES + random_cases())
def test_the_package_decodes_as_python(raw):
    assert tarn.parse(beatmap(raw)).title == raw.decode("utf-8", "replace")


def test_the_tool_repairs_as_python(tool, tmp_path):
    for i, raw in enumerate(CASES + random_cases()):
        path = tmp_path / f"{i}.osu"
        path.write_bytes(beatmap(raw))
        run = subprocess.run([str(tool), "dump", str(path), "--sections", "metadata"],
                             capture_output=True, check=True)
        title = json.loads(run.stdout)["Title"]
        expected = raw.decode("utf-8", "replace")
        assert (title["text"] if isinstance(title, dict) else title) == expected, raw
