"""pandas: array frames, and summary_frame agreeing with `tarn scan --jsonl` field for field."""

import json
import subprocess

import numpy as np
import pandas as pd
import pytest

import tarn
from conftest import EXAMPLE


def test_array_frames_follow_the_arrays():
    b = tarn.parse(EXAMPLE)
    objects = b.frame("hit_objects")
    assert list(objects.columns) == list(b.hit_objects.dtype.names) + ["Kind"]
    np.testing.assert_array_equal(objects["Time"].to_numpy(), b.hit_objects["Time"])
    assert objects["Kind"].tolist() == ["circle", "circle", "slider", "slider", "spinner", "hold"]
    assert b.frame("sliders")["CurveType"].tolist() == ["B", "L"]
    assert b.frame("combo_colours").values.tolist() == [[255, 128, 0], [0, 202, 0], [18, 124, 255]]
    assert b.frame("velocity_presets")["Velocity"].tolist() == list(b.velocity_presets)
    for name in tarn.ARRAY_NAMES:
        assert len(b.frame(name)) == len(b.array(name)), name
    with pytest.raises(ValueError, match="unknown array 'circles'"):
        b.frame("circles")


def test_kind_column_follows_the_first_kind_bit():
    # Every kind bit pattern, with unknown bits mixed in; none of the four bits: no kind.
    types = list(range(256)) + [0x100 | t for t in (0, 2, 8, 136)]
    lines = "".join(f"256,192,{i},{t},0\n" for i, t in enumerate(types))
    b = tarn.parse(("osu file format v14\n[HitObjects]\n" + lines).encode())
    stored = b.hit_objects["Type"].tolist()
    first_bit = {1: "circle", 2: "slider", 8: "spinner", 128: "hold"}
    expected = [next((first_bit[bit] for bit in (1, 2, 8, 128) if t & bit), None) for t in stored]
    kinds = b.frame("hit_objects")["Kind"]
    assert [None if pd.isna(k) else k for k in kinds] == expected
    assert list(kinds.cat.categories) == ["circle", "slider", "spinner", "hold"]

def jsonl_rows(tool, directory, tmp_path):
    out = tmp_path / "scan.jsonl"
    subprocess.run([str(tool), "scan", str(directory), "--jsonl", str(out)], capture_output=True,
                   check=False)
    rows = []
    for line in out.read_text().splitlines():
        record = json.loads(line)
        row = {k: v for k, v in record.items() if k not in ("metadata", "counts")}
        row.update(record.get("metadata", {}))
        row.update(record.get("counts", {}))
        # Text that is not UTF-8 comes as {"text", "hex"}; the frame holds the text.
        rows.append({k: v["text"] if isinstance(v, dict) else v for k, v in row.items()})
    return rows


def test_summary_frame_agrees_with_the_tool(tool, corpus, tmp_path):
    frame = tarn.summary_frame(corpus)
    assert list(frame.columns) == list(tarn.SUMMARY_COLUMNS)
    expected = jsonl_rows(tool, corpus, tmp_path)
    assert len(frame) == len(expected) == 24
    for row, tool_row in zip(frame.drop(columns="error").to_dict("records"), expected):
        assert row == tool_row
    assert frame["error"].isna().all()
    # The same rows from a list of paths, with the paths as given.
    listed = tarn.summary_frame(tarn.find_beatmaps(corpus), threads=1)
    assert listed["path"].tolist() == tarn.find_beatmaps(corpus)
    pd.testing.assert_frame_equal(listed.drop(columns="path"), frame.drop(columns="path"))


def test_summary_frame_keeps_a_row_for_an_unreadable_file(tmp_path):
    frame = tarn.summary_frame([str(EXAMPLE), str(tmp_path / "gone.osu")])
    assert frame["Title"].tolist()[0] == "Tarn Test Track"
    assert frame["HitObjects"].tolist()[0] == 6
    assert "No such file or directory" in frame["error"][1] and pd.isna(frame["HitObjects"][1])
    empty = tarn.summary_frame([])
    assert list(empty.columns) == list(tarn.SUMMARY_COLUMNS) and len(empty) == 0


def test_scan_finds_beatmaps_in_the_tool_order(corpus, tmp_path):
    files = tarn.find_beatmaps(corpus)
    assert len(files) == 24 and all(f.endswith(".osu") for f in files) and files == sorted(files)
    (tmp_path / "UPPER.OSU").write_bytes(b"")
    assert tarn.find_beatmaps(tmp_path) == [str(tmp_path / "UPPER.OSU")]
    with pytest.raises(FileNotFoundError):
        tarn.find_beatmaps(tmp_path / "nowhere")
    with pytest.raises(NotADirectoryError):
        tarn.find_beatmaps(EXAMPLE)
