"""What the picture shows: combo colours, mania lanes, the window on the density panel, text in
any script, and a clear failure for a file that is not a beatmap."""

import subprocess
import sys
import warnings

import numpy as np
import pytest

import tarn
import tarn.plot
from conftest import EXAMPLE

MANIA = b"""osu file format v14
[General]
Mode: 3
[Metadata]
Title:\xe6\x9b\xb2
[Difficulty]
CircleSize:4
[TimingPoints]
0,500,4,2,0,100,1,0
[HitObjects]
64,192,1000,1,0,0:0:0:0:
192,192,1500,128,0,2500:0:0:0:0:
448,192,2000,1,0,0:0:0:0:
"""


def test_colours_follow_the_combos():
    b = tarn.parse(EXAMPLE)
    colours = tarn.plot.combo_colours(b)
    palette = b.combo_colours / 255.0
    expected = palette[b.derived["ComboColourIndex"] % len(palette)]
    np.testing.assert_array_equal(colours, expected)
    no_colours = tarn.parse(b"osu file format v14\n[HitObjects]\n1,1,1,5,0\n2,2,2,1,0\n")
    assert tarn.plot.combo_colours(no_colours).shape == (2, 3)


def test_a_mania_map_is_drawn_as_lanes_with_the_window_marked():
    b = tarn.parse(MANIA)
    figure = tarn.plot.figure(b, start=0, end=3000)
    lanes, density = figure.axes
    assert lanes.get_title().startswith("4 lanes") and "(3 notes)" in lanes.get_title()
    bars = [p for p in lanes.patches]
    assert [round(p.get_x() + p.get_width() / 2) for p in bars] == [0, 1, 3]
    assert bars[1].get_height() == pytest.approx(1.0)  # the hold, 1.5 s to 2.5 s
    edges = sorted(line.get_xdata()[0] for line in density.lines[-2:])
    assert edges == [0.0, 3.0]


def test_text_in_any_script_finds_a_font():
    fonts = tarn.plot.text_fonts()
    if len(fonts) == 1:
        pytest.skip("no CJK font installed (scripts/install-deps.sh installs one)")
    import io

    with warnings.catch_warnings():
        warnings.simplefilter("error")  # a missing glyph is a warning
        tarn.plot.figure(tarn.parse(EXAMPLE)).savefig(io.BytesIO(), format="png")


def test_a_file_that_is_not_a_beatmap_fails_with_status_2(tmp_path):
    text = tmp_path / "notes.osu"
    text.write_text("shopping list\n")
    run = subprocess.run([sys.executable, "-m", "tarn", "plot", str(text), str(tmp_path / "o.png")],
                         capture_output=True, text=True)
    assert run.returncode == 2 and "not a beatmap" in run.stderr
    assert not (tmp_path / "o.png").exists()
