"""Beatmap.derived: the host's derived timing values as a NumPy array, equal to what
`tarn dump --derived` prints, laid out as the C++ DerivedObject record, kept alive by its base."""

import gc
import json
import subprocess
import threading
import weakref

import numpy as np
import pytest

import tarn
from conftest import EXAMPLE
from test_records import number_json

# Objects before the first timing point, an inherited point at the same time as an uninherited
# one, velocities at both limits, kiai, sliders of 1 and 3 slides, combo offsets that wrap.
TIMING_EDGES = b"""osu file format v14

[Difficulty]
SliderMultiplier:1.4

[TimingPoints]
1000,500,4,2,0,50,1,0
1000,-50,4,2,0,50,0,1
3000,-1000,4,2,0,50,0,0
5000,-5,4,2,0,50,0,1

[Colours]
Combo1 : 1,2,3
Combo2 : 4,5,6

[HitObjects]
10,10,500,5,0,0:0:0:0:
20,20,1500,22,0,B|100:100|200:50,3,140
256,192,3500,44,0,4200,0:0:0:0:
30,30,4000,1,0,0:0:0:0:
40,40,5500,2,0,L|120:40,1,70
"""

# Only an inherited point: nothing decides the beat length.
NO_UNINHERITED_POINT = b"""osu file format v14

[Difficulty]
SliderMultiplier:1.4

[TimingPoints]
0,-50,4,2,0,50,0,0

[HitObjects]
10,10,500,1,0,0:0:0:0:
20,20,1000,2,0,L|120:20,2,100
256,192,2000,12,0,2500,0:0:0:0:
"""


def derived_json(derived):
    """The JSON `tarn dump --derived` writes for each object, built from the NumPy array."""
    flag_names = sorted(tarn.DERIVED_FLAGS, key=tarn.DERIVED_FLAGS.get)
    return [
        {"TimingPointIndex": int(d["TimingPointIndex"]),
         "UninheritedPointIndex": int(d["UninheritedPointIndex"]),
         "BeatLength": number_json(d["BeatLength"]),
         "SliderVelocity": number_json(d["SliderVelocity"]),
         "SlideDuration": number_json(d["SlideDuration"]), "EndTime": number_json(d["EndTime"]),
         "ComboIndex": int(d["ComboIndex"]), "ComboNumber": int(d["ComboNumber"]),
         "ComboColourIndex": int(d["ComboColourIndex"]), "Kiai": bool(d["Kiai"]),
         "Flags": [n for n in flag_names if int(d["Flags"]) & tarn.DERIVED_FLAGS[n]]}
        for d in derived]


def dumped_derived(tool, path, backend):
    command = [str(tool), "dump", "--compact", "--derived", str(path)]
    command += ["--scalar"] if backend == "scalar" else []
    return json.loads(subprocess.run(command, capture_output=True, check=True).stdout)["Derived"]


def test_derived_equals_tarn_dump(tool, backend, corpus, tmp_path):
    edges = tmp_path / "edges.osu"
    edges.write_bytes(TIMING_EDGES)
    unusable = tmp_path / "unusable.osu"
    unusable.write_bytes(NO_UNINHERITED_POINT)
    flags_seen = 0
    for path in [EXAMPLE, edges, unusable] + tarn.find_beatmaps(corpus)[:6]:
        derived = tarn.parse(path, backend=backend).derived
        assert derived_json(derived) == dumped_derived(tool, path, backend), path
        flags_seen |= np.bitwise_or.reduce(derived["Flags"]) if len(derived) else 0
        assert not derived["Padding"].any()
    assert flags_seen == tarn.DERIVED_FLAGS["NoUninheritedPoint"]


def test_layout_is_the_cpp_record():
    # The offsets static_assert'ed in tarn/derived.hpp, and every field in record order.
    dtype = tarn.array_dtype("derived")
    assert dtype.itemsize == 64
    assert [(name, dtype.fields[name][1], dtype.fields[name][0].str) for name in dtype.names] == [
        ("TimingPointIndex", 0, "<i4"), ("UninheritedPointIndex", 4, "<i4"),
        ("BeatLength", 8, "<f8"), ("SliderVelocity", 16, "<f8"), ("SlideDuration", 24, "<f8"),
        ("EndTime", 32, "<f8"), ("ComboIndex", 40, "<i8"), ("ComboColourIndex", 48, "<i8"),
        ("ComboNumber", 56, "<i4"), ("Flags", 60, "<u2"), ("Kiai", 62, "|u1"),
        ("Padding", 63, "|u1")]
    assert dict(tarn.DERIVED_FLAGS) == {
        "NoUninheritedPoint": 1, "UnusableBeatLength": 2, "UnusableSliderMultiplier": 4,
        "UnusableSlider": 8, "NonFiniteResult": 16}
    with pytest.raises(TypeError):
        tarn.DERIVED_FLAGS["NoUninheritedPoint"] = 0


def test_derived_is_computed_once_into_memory_the_beatmap_keeps():
    b = tarn.parse(EXAMPLE.read_bytes())
    derived = b.derived
    assert derived.base is b and not derived.flags.owndata and not derived.flags.writeable
    assert derived.dtype == tarn.array_dtype("derived") and len(derived) == len(b.hit_objects)
    address = derived.__array_interface__["data"][0]
    assert b.array("derived").__array_interface__["data"][0] == address  # not computed again
    with pytest.raises(ValueError):
        derived.flags.writeable = True
    frame = b.frame("derived")
    assert list(frame.columns) == [n for n in derived.dtype.names if n != "Padding"]
    np.testing.assert_array_equal(frame["EndTime"].to_numpy(), derived["EndTime"])
    expected = derived.copy()
    ref = weakref.ref(b)
    del b, frame
    gc.collect()
    assert ref() is not None  # held by the array
    np.testing.assert_array_equal(derived, expected)
    del derived
    gc.collect()
    assert ref() is None
    assert tarn.parse(b"osu file format v14\n").derived.shape == (0,)


def test_threads_asking_at_once_share_one_computation():
    b = tarn.parse(EXAMPLE.read_bytes())
    barrier = threading.Barrier(4)
    addresses = []

    def first_use():
        barrier.wait()
        addresses.append(b.derived.__array_interface__["data"][0])

    threads = [threading.Thread(target=first_use) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert len(addresses) == 4 and len(set(addresses)) == 1


def test_unusable_input_gives_nan_and_the_flag(backend):
    b = tarn.parse(NO_UNINHERITED_POINT, backend=backend)
    d = b.derived
    no_point = tarn.DERIVED_FLAGS["NoUninheritedPoint"]
    assert (d["Flags"] == no_point).all() and np.isnan(d["BeatLength"]).all()
    assert (d["UninheritedPointIndex"] == -1).all() and (d["SliderVelocity"] == 2.0).all()
    circle, slider, spinner = d
    assert np.isnan(slider["SlideDuration"]) and np.isnan(slider["EndTime"])
    # Every other kind keeps its end time whatever the flags say.
    assert (circle["EndTime"], spinner["EndTime"]) == (500.0, 2500.0)
    assert (circle["SlideDuration"], spinner["SlideDuration"]) == (0.0, 0.0)
