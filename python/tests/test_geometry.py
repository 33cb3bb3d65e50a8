"""Slider geometry from Python: slider_path, paths(), events(), geometry and frame("events"),
against hand-computed values, `tarn dump --geometry`, and the properties every map must keep."""

import gc
import json
import subprocess

import numpy as np
import pytest

import tarn
from conftest import EXAMPLE

# SliderMultiplier 1, beat length 500: the ball covers 0.2 px/ms and ticks are 100 px apart.
TWO_SLIDES = b"""osu file format v14

[Difficulty]
SliderMultiplier:1
SliderTickRate:1

[TimingPoints]
0,500,4,2,0,100,1,0

[HitObjects]
256,192,500,1,0
0,0,1000,2,0,L|300:0,2,250
0,0,4000,2,0,P|100:100|200:0,1,0
"""


def test_events_and_path_of_a_hand_computed_slider(backend):
    b = tarn.parse(TWO_SLIDES, backend=backend)
    path = b.slider_path(1)
    assert path.dtype == np.float64 and path.shape == (2, 2)
    assert path.tolist() == [[0.0, 0.0], [250.0, 0.0]]
    events, offsets = b.events()
    assert offsets.dtype == np.uint64 and len(offsets) == 4
    own = events[offsets[1]:offsets[2]]
    kinds = [tarn.EVENT_KINDS[k] for k in own["Kind"]]
    assert kinds == ["Head", "Tick", "Tick", "Repeat", "Tick", "Tick", "LastTick", "Tail"]
    assert own["Time"].tolist() == pytest.approx([1000, 1500, 2000, 2250, 2500, 3000, 3464, 3500])
    assert own["X"].tolist() == pytest.approx([0, 100, 200, 250, 200, 100, 7.2, 0])
    assert own["Span"].tolist() == [0, 0, 0, 0, 1, 1, 1, 1]
    g = b.geometry
    assert g["EndX"][0] == 256 and g["EndY"][0] == 192  # the circle ends where it is
    assert g["EndX"][1] == 0 and g["PathLength"][1] == 250  # two slides: back at the head
    assert not g["Flags"].any()


def test_an_arc_slider_runs_along_its_circle():
    b = tarn.parse(TWO_SLIDES)
    arc = b.slider_path(2)  # a half circle round (100, 0) of radius 100, Length 0: as drawn
    assert len(arc) > 20
    np.testing.assert_allclose(np.hypot(arc[:, 0] - 100, arc[:, 1]), 100, atol=1e-6)
    assert arc[:, 1].max() == pytest.approx(100, abs=0.1)
    assert b.geometry["PathLength"][2] == pytest.approx(100 * np.pi, abs=0.2)


def test_views_are_read_only_computed_once_and_keep_the_beatmap_alive():
    b = tarn.parse(EXAMPLE)
    sliders = np.flatnonzero(b.hit_objects["Type"] & 2)
    path = b.slider_path(int(sliders[0]))
    points, offsets = b.paths()
    assert not path.flags.writeable and not points.flags.writeable
    assert not offsets.flags.writeable and not b.geometry.flags.writeable
    with pytest.raises(ValueError):
        path[0, 0] = 1
    # The same memory every time: computed once.
    assert b.paths()[0].__array_interface__["data"] == points.__array_interface__["data"]
    i = int(sliders[0])
    np.testing.assert_array_equal(path[:, 0], points["X"][offsets[i]:offsets[i + 1]])
    np.testing.assert_array_equal(path[:, 1], points["Y"][offsets[i]:offsets[i + 1]])
    expected = path.copy()
    del b, points, offsets
    gc.collect()
    np.testing.assert_array_equal(path, expected)


def test_indices_and_kinds_are_checked():
    b = tarn.parse(TWO_SLIDES)
    with pytest.raises(ValueError, match="not a slider"):
        b.slider_path(0)
    with pytest.raises(IndexError):
        b.slider_path(3)
    np.testing.assert_array_equal(b.slider_path(-2), b.slider_path(1))


def test_unusable_timing_is_flagged_and_gives_no_events():
    b = tarn.parse(TWO_SLIDES, sections="hitobjects")  # no timing points
    events, offsets = b.events()
    assert len(events) == 0 and offsets.tolist() == [0, 0, 0, 0]
    assert b.geometry["Flags"][1] == tarn.GEOMETRY_FLAGS["UnusableTiming"]
    assert len(b.slider_path(1)) == 2  # the path needs no timing
    assert set(tarn.GEOMETRY_FLAGS) >= {"UnusableSlider", "PointCap", "EventCap"}


def test_events_frame():
    b = tarn.parse(TWO_SLIDES)
    frame = b.frame("events")
    assert list(frame.columns) == ["Object", "Kind", "Time", "X", "Y", "Span"]
    # The arc lasts no time (Length 0): head, three ticks, last tick and tail, all at 4000.
    assert frame["Object"].tolist() == [1] * 8 + [2] * 6
    assert (frame["Time"][8:] == 4000).all()
    assert frame["Kind"].tolist()[:4] == ["Head", "Tick", "Tick", "Repeat"]
    assert list(frame["Kind"].cat.categories) == list(tarn.EVENT_KINDS)


def test_every_map_of_a_corpus_keeps_the_geometry_properties(corpus):
    for path in tarn.scan(corpus):
        b = tarn.parse(path)
        points, point_offsets = b.paths()
        events, event_offsets = b.events()
        g, derived, objects = b.geometry, b.derived, b.hit_objects
        assert np.isfinite(points["X"]).all() and np.isfinite(points["Y"]).all()
        for i in np.flatnonzero((objects["Type"] & 3) == 2):
            own = events[event_offsets[i]:event_offsets[i + 1]]
            if len(own):
                assert (np.diff(own["Time"]) >= 0).all(), path
                assert own["Time"][0] == objects["Time"][i]
                assert own["Time"][-1] == derived["EndTime"][i]
            length = b.sliders["Length"][objects["SliderIndex"][i]]
            if length > 0 and g["Flags"][i] == 0:
                drawn = points["Distance"][int(point_offsets[i + 1]) - 1]
                assert drawn == pytest.approx(length, rel=1e-6), path


def test_matches_the_tool(tool, tmp_path):
    source = tmp_path / "two.osu"
    source.write_bytes(TWO_SLIDES)
    dumped = json.loads(subprocess.run([str(tool), "dump", "--geometry", "--compact", str(source)],
                                       check=True, capture_output=True, text=True).stdout)
    b = tarn.parse(source)
    events, offsets = b.events()
    for i, k in enumerate(dumped["Geometry"]):
        assert k["EndX"] == b.geometry["EndX"][i]
        if "Path" in k:
            assert np.array(k["Path"])[:, :2].tolist() == b.slider_path(i).tolist()
            own = events[offsets[i]:offsets[i + 1]]
            assert [e["Time"] for e in k["Events"]] == own["Time"].tolist()
            assert [e["Kind"] for e in k["Events"]] == [tarn.EVENT_KINDS[j] for j in own["Kind"]]


def test_the_plot_draws_sliders_along_their_paths():
    import tarn.plot
    from matplotlib.figure import Figure

    b = tarn.parse(TWO_SLIDES)
    ax = Figure().subplots()
    tarn.plot.playfield(b, ax, start=0, end=5000)
    assert len(ax.collections) == 2  # one body per slider
    drawn = [line.get_xydata() for line in ax.get_lines() if line.get_linestyle() == "-"]
    assert any(np.array_equal(d, b.slider_path(2)) for d in drawn)
    crosses = [line for line in ax.get_lines() if line.get_marker() == "x"]
    assert sum(len(line.get_xdata()) for line in crosses) == 1  # the one repeat
