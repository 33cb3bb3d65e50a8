"""The picture: `python3 -m tarn plot` writes a PNG; the drawing functions accept a window."""

import subprocess
import sys

import pytest

import tarn
import tarn.plot
from conftest import EXAMPLE


def test_command_line_writes_a_png(tmp_path):
    out = tmp_path / "map.png"
    subprocess.run([sys.executable, "-m", "tarn", "plot", str(EXAMPLE), str(out), "--start", "0",
                    "--end", "5000"], check=True, capture_output=True)
    assert out.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    failed = subprocess.run([sys.executable, "-m", "tarn", "plot", str(tmp_path / "none.osu"),
                             str(out)], capture_output=True, text=True)
    assert failed.returncode == 2 and "No such file or directory" in failed.stderr


def test_figure_draws_the_window_and_the_markers():
    b = tarn.parse(EXAMPLE)
    figure = tarn.plot.figure(b, start=0, end=2000)
    field, density = figure.axes
    assert "(4 objects)" in field.get_title()  # the circles and sliders before 2 s
    # A line per timing point and the window's two edges.
    assert len(density.lines) == len(b.timing_points) + 2 and len(density.patches) >= 1
    with pytest.raises(ValueError, match="before start"):
        tarn.plot.figure(b, start=10, end=5)
