"""Editing from Python: Beatmap.edit(), the writable arrays and settings, to_bytes/save, and
tarn.write for a map made from arrays; refused edits raise ValueError or TypeError naming the
field and write nothing. Every map is checked by reading the written text back."""

import numpy as np
import pytest

import tarn

MAP = (
    b"osu file format v14\r\n\r\n[General]\r\nAudioFilename: a.mp3\r\n\r\n[Metadata]\r\n"
    b"Title:Old\r\n// kept\r\n\r\n[Difficulty]\r\nOverallDifficulty:8\r\n\r\n[TimingPoints]\r\n"
    b"0,500,4,2,0,60,1,0\r\n\r\n[HitObjects]\r\n256,192,1000,1,0,0:0:0:0:\r\nnot an object\r\n"
    b"100,100,1500,2,0,B|200:200|300:100,1,150\r\n64,192,2000,5,0\r\n"
)


@pytest.fixture(params=["scalar", "avx2"])
def backend(request):
    if request.param == "avx2" and not tarn.cpu_supports_avx2():
        pytest.skip("no AVX2")
    return request.param


def test_unedited_is_the_input(backend):
    assert tarn.parse(MAP, backend=backend).edit().to_bytes() == MAP


def test_fields_and_arrays_edit_in_place(backend):
    m = tarn.parse(MAP, backend=backend).edit()
    m.approach_rate = 9
    m.title = "New"
    m.hit_objects["Time"] += 25
    m.timing_points["Volume"] = 70
    text = m.to_bytes()
    assert b"Title:New\r\n// kept" in text
    assert b"OverallDifficulty:8\r\nApproachRate:9\r\n" in text
    assert b"0,500,4,2,0,70,1,0" in text
    assert b"not an object" in text
    back = tarn.parse(text, backend=backend)
    assert back.approach_rate == 9 and back.title == "New"
    np.testing.assert_array_equal(back.hit_objects["Time"], [1025, 1525, 2025])


def test_rows_are_deleted_and_inserted_with_their_texts(backend):
    m = tarn.parse(MAP, backend=backend).edit()
    before = m.hit_objects  # a view taken earlier keeps its rows
    m.delete_rows("hit_objects", 0)
    assert len(before) == 3 and len(m.hit_objects) == 2
    row = np.zeros(1, tarn.array_dtype("hit_objects"))
    row["X"], row["Y"], row["Time"], row["Type"] = 10, 20, 1700, 1
    m.insert_rows("hit_objects", 1, row)
    m.set_text("hit_objects", 1, "HitSample", "1:2:0:0:")
    assert m.text("hit_objects", 2, "HitSample") == ""
    text = m.to_bytes()
    assert b"256,192,1000" not in text
    # The rows between the unchanged ends are rewritten pairwise in the old rows' lines.
    assert (
        b"[HitObjects]\r\n100,100,1500,2,0,B|200:200|300:100,1,150\r\nnot an object\r\n"
        b"10,20,1700,1,0,1:2:0:0:\r\n64,192" in text
    )
    back = tarn.parse(text, backend=backend)
    np.testing.assert_array_equal(back.hit_objects["Time"], [1500, 1700, 2000])


@pytest.mark.parametrize(
    "edit, error, field",
    [
        (lambda m: setattr(m, "approach_rate", "high"), TypeError, "approach_rate"),
        (lambda m: setattr(m, "mode", 2**40), ValueError, "mode"),
        (lambda m: setattr(m, "nonsense", 1), AttributeError, "nonsense"),
        (lambda m: setattr(m, "hit_objects", np.zeros(2)), TypeError, "hit_objects"),
        (lambda m: m.insert_rows("breaks", 0, np.zeros(1)), TypeError, "breaks"),
    ],
)
def test_wrong_types_name_the_field(edit, error, field):
    m = tarn.parse(MAP).edit()
    with pytest.raises(error, match=field):
        edit(m)


@pytest.mark.parametrize(
    "edit, field",
    [
        (lambda m: m.hit_objects["Time"].__setitem__(0, np.nan), "HitObjects.Time"),
        (lambda m: m.hit_objects["X"].__setitem__(0, 10.5), "HitObjects.X"),
        (lambda m: setattr(m, "title", "two\nlines"), "Title"),
        (lambda m: setattr(m, "approach_rate", 12), "ApproachRate"),
        (lambda m: m.set_text("hit_objects", 0, "HitSample", "0:0,1"), "HitObjects.HitSample"),
    ],
)
def test_what_the_format_cannot_hold_is_refused_and_nothing_written(tmp_path, edit, field):
    path = tmp_path / "map.osu"
    path.write_bytes(b"before")
    m = tarn.parse(MAP).edit()
    edit(m)
    with pytest.raises(ValueError, match=field.replace(".", r"\.")):
        m.save(path)
    assert path.read_bytes() == b"before"
    assert [p.name for p in tmp_path.iterdir()] == ["map.osu"]


def test_save_replaces_the_file(tmp_path):
    path = tmp_path / "map.osu"
    m = tarn.parse(MAP).edit()
    m.hp_drain_rate = 3
    m.save(path)
    assert tarn.parse(path.read_bytes()).hp_drain_rate == 3


def test_write_a_map_made_from_arrays(backend):
    objects = np.zeros(2, tarn.array_dtype("hit_objects"))
    objects["X"], objects["Y"], objects["Time"], objects["Type"] = [1, 2], [3, 4], [100, 200], 1
    points = np.zeros(1, tarn.array_dtype("timing_points"))
    points["Time"], points["BeatLength"], points["Meter"] = 0, 400, 4
    points["Volume"], points["Uninherited"] = 80, True
    text = tarn.write({"title": "Made", "approach_rate": 9.5}, hit_objects=objects,
                      timing_points=points)
    assert text.startswith(b"osu file format v14\n")
    back = tarn.parse(text, backend=backend)
    assert back.title == "Made" and back.approach_rate == 9.5
    np.testing.assert_array_equal(back.hit_objects["Time"], [100, 200])
    assert back.timing_points["BeatLength"][0] == 400
    with pytest.raises(TypeError, match="hit_objects"):
        tarn.write(hit_objects=np.zeros(1))
    with pytest.raises(ValueError, match="HitObjects.Type"):
        tarn.write(hit_objects=np.zeros(1, tarn.array_dtype("hit_objects")))


def test_combo_colours_edit_as_rows_of_red_green_blue():
    text = MAP + b"\r\n[Colours]\r\nCombo1 : 255,128,0\r\nCombo2 : 1,2,3\r\nCombo3 : 4,5,6\r\n"
    m = tarn.parse(text).edit()
    assert m.combo_colours.shape == (3, 3) and m.combo_colours.dtype == np.uint8
    m.combo_colours[0] = [10, 20, 30]
    m.delete_rows("combo_colours", 1)
    m.insert_rows("combo_colours", 2, np.array([[7, 8, 9]], dtype=np.uint8))
    back = tarn.parse(m.to_bytes())
    assert back.combo_colours.tolist() == [[10, 20, 30], [4, 5, 6], [7, 8, 9]]
    with pytest.raises(ValueError, match="combo_colours"):
        m.combo_colours = np.zeros(3, dtype=np.uint8)
