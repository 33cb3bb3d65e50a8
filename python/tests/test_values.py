"""Values as people write them: single-precision fields as their shortest decimal, bool columns,
named constants, colours as RGB rows, and hit object frames joined with their derived values."""

import numpy as np
import pandas as pd
import pytest

import tarn
from conftest import EXAMPLE

MAP = b"""osu file format v14

[General]
StackLeniency: 0.7
Mode: 3
SampleSet: Drum

[Difficulty]
HPDrainRate:5.1
CircleSize:5.3
OverallDifficulty:8.45
SliderMultiplier:1.4

[Colours]
Combo1 : 255,128,0
Combo2 : 1,2,3

[TimingPoints]
0,500,4,2,0,100,1,1

[HitObjects]
64,192,1000,5,2,0:0:0:0:
128,192,2000,2,0,L|256:192,1,140
448,192,3000,128,0,3500:0:0:0:0:
"""


def test_single_precision_fields_are_their_shortest_decimal():
    b = tarn.parse(MAP)
    # The decimal each came from, and float() of the text, not the widened float.
    for name, text in [("stack_leniency", "0.7"), ("hp_drain_rate", "5.1"),
                       ("circle_size", "5.3"), ("overall_difficulty", "8.45"),
                       ("approach_rate", "8.45")]:
        assert getattr(b, name) == float(text), name
        assert repr(getattr(b, name)) == text, name
    assert b.to_dict()["circle_size"] == 5.3
    # A double field is untouched.
    assert b.slider_multiplier == 1.4
    frame = b.frame("hit_objects")
    assert frame["X"].dtype == np.float64
    np.testing.assert_array_equal(frame["X"], b.hit_objects["X"])


def test_float32_columns_match_their_repr_vectorised():
    from tarn._frames import as_written

    rng = np.random.default_rng(5)
    values = np.concatenate([rng.uniform(-600, 600, 500).astype(np.float32),
                             np.float32([0.1, 5.3, -0.0, 3.0, np.inf, -np.inf, np.nan, 1e-40])])
    got = as_written(values)
    expected = [float(repr(float(v))) if not np.isfinite(v) else float(str(np.float32(v)))
                for v in values]
    np.testing.assert_array_equal(got, np.array(expected))


def test_bool_columns_and_named_constants():
    b = tarn.parse(MAP)
    objects = b.frame("hit_objects")
    assert objects["NewCombo"].dtype == bool and objects["NewCombo"].tolist() == [True, False, False]
    assert b.frame("derived")["Kiai"].dtype == bool
    assert b.frame("timing_points")["Uninherited"].dtype == bool
    assert b.mode == tarn.Mode.MANIA and tarn.Mode(b.mode).name == "MANIA"
    assert b.sample_set == tarn.SampleSet.DRUM
    types = b.hit_objects["Type"]
    assert tarn.ObjectType(int(types[0])) == tarn.ObjectType.CIRCLE | tarn.ObjectType.NEW_COMBO
    assert tarn.ObjectType(0x75) & tarn.ObjectType.COMBO_OFFSET == 0x70
    assert (objects["Type"] & tarn.ObjectType.SLIDER != 0).tolist() == [False, True, False]
    assert tarn.HitSound(int(b.hit_objects["HitSound"][0])) is tarn.HitSound.WHISTLE
    assert objects["Kind"].cat.codes.tolist() == [tarn.ObjectKind.CIRCLE, tarn.ObjectKind.SLIDER,
                                                   tarn.ObjectKind.HOLD]
    assert {f.name for f in tarn.DerivedFlag} == {
        "NO_UNINHERITED_POINT", "UNUSABLE_BEAT_LENGTH", "UNUSABLE_SLIDER_MULTIPLIER",
        "UNUSABLE_SLIDER", "NON_FINITE_RESULT"}
    for name, bit in tarn.DERIVED_FLAGS.items():
        assert tarn.DerivedFlag[tarn._constants._upper_snake(name)] == bit
    assert repr(tarn.Mode.MANIA) == "<Mode.MANIA: 3>" and tarn.Mode.__module__ == "tarn"


def test_combo_colours_are_rgb_rows():
    b = tarn.parse(MAP)
    colours = b.combo_colours
    assert colours.shape == (2, 3) and colours.dtype == np.uint8
    assert colours.tolist() == [[255, 128, 0], [1, 2, 3]]
    assert not colours.flags.writeable and colours.base is not None
    assert b.frame("combo_colours").values.tolist() == [[255, 128, 0], [1, 2, 3]]
    empty = tarn.parse(b"osu file format v14\n").combo_colours
    assert empty.shape == (0, 3)


@pytest.mark.parametrize("derived", [True, ["EndTime", "ComboNumber"]])
def test_hit_object_frames_join_the_derived_values(derived):
    b = tarn.parse(EXAMPLE)
    joined = b.frame("hit_objects", derived=derived)
    plain = b.frame("hit_objects")
    values = pd.DataFrame({n: np.asarray(b.derived[n]) for n in b.derived.dtype.names})
    names = list(tarn._frames.DERIVED_COLUMNS) if derived is True else derived
    # The record's columns but EndTime, then the derived ones, row for row.
    pd.testing.assert_frame_equal(joined.drop(columns=names), plain.drop(columns="EndTime"))
    for n in names:
        expected = values[n].astype(bool) if n == "Kiai" else values[n]
        np.testing.assert_array_equal(joined[n].to_numpy(), expected.to_numpy(), err_msg=n)
    slider = int(np.flatnonzero(b.hit_objects["SliderIndex"] >= 0)[0])
    # A slider's real end, which the record's EndTime does not hold.
    assert joined["EndTime"][slider] > b.hit_objects["Time"][slider] != b.hit_objects["EndTime"][slider]


def test_bad_derived_arguments():
    b = tarn.parse(EXAMPLE)
    with pytest.raises(ValueError, match="unknown column 'Nope'"):
        b.frame("hit_objects", derived=["Nope"])
    with pytest.raises(ValueError, match="join hit_objects only"):
        b.frame("timing_points", derived=True)
    with pytest.raises(TypeError, match="derived must be a bool"):
        b.frame("hit_objects", derived=3)
