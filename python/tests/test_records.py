"""The package's records equal the C++ host's: every field of `tarn dump` (which prints the host
API's record), on the bundled example and on generated files, with both engine builds."""

import json
import math
import re
import subprocess

import numpy as np
import pytest

import tarn
from conftest import EXAMPLE


def text_json(raw):
    """The tool's form of a text: the str when valid UTF-8, else its repaired text and hex, the
    text repaired as Python's own decoder repairs it."""
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return {"text": raw.decode("utf-8", "replace"), "hex": raw.hex()}


def number_json(value, single=False):
    value = float(repr(np.float32(value))) if single else float(value)
    if math.isnan(value):
        return "NaN"
    if math.isinf(value):
        return "Infinity" if value > 0 else "-Infinity"
    return value


def letter(byte):
    return text_json(bytes(byte))


# Doubles that hold a widened float: the tool prints them as the shortest text of that float.
SINGLE_PRECISION_FIELDS = {"StackLeniency", "HPDrainRate", "CircleSize", "OverallDifficulty",
                           "ApproachRate"}


def single_json(value):
    return number_json(value, float(np.float32(value)) == value)


def record_json(b):
    """Builds, from the Python API only, the JSON `tarn dump` writes for the record."""
    j = {}
    for python_name, record_name in tarn.RECORD_FIELDS:
        value = getattr(b, python_name)
        if isinstance(value, str):
            value = text_json(b.raw(python_name))
            # The str attribute is the tool's text, repaired the same way when not UTF-8.
            assert getattr(b, python_name) == (value if isinstance(value, str) else value["text"])
        elif isinstance(value, float):
            value = single_json(value) if record_name in SINGLE_PRECISION_FIELDS else number_json(value)
        j[record_name] = value
    j["Breaks"] = [{"StartTime": number_json(p["StartTime"]), "EndTime": number_json(p["EndTime"])}
                   for p in b.breaks]
    j["ComboColours"] = b.combo_colours.tolist()
    j["TimingPoints"] = [
        {"Time": number_json(t["Time"]), "BeatLength": number_json(t["BeatLength"]),
         "Meter": int(t["Meter"]), "SampleSet": int(t["SampleSet"]),
         "SampleIndex": int(t["SampleIndex"]), "Volume": int(t["Volume"]),
         "Uninherited": bool(t["Uninherited"]), "Effects": int(t["Effects"])}
        for t in b.timing_points]
    j["HitObjects"] = [
        {"X": number_json(o["X"], True), "Y": number_json(o["Y"], True), "Type": int(o["Type"]),
         "HitSound": int(o["HitSound"]), "Time": number_json(o["Time"]),
         "EndTime": number_json(o["EndTime"]), "SliderIndex": int(o["SliderIndex"]),
         "NewCombo": int(o["NewCombo"]), "ComboOffset": int(o["ComboOffset"]),
         "HitSample": text_json(b.hit_sample(i, raw=True))}
        for i, o in enumerate(b.hit_objects)]
    sliders = []
    for i, s in enumerate(b.sliders):
        segments = b.path_segments[s["FirstSegment"] : s["FirstSegment"] + s["SegmentCount"]]
        sliders.append({
            "FirstPoint": int(s["FirstPoint"]), "PointCount": int(s["PointCount"]),
            "FirstSegment": int(s["FirstSegment"]), "SegmentCount": int(s["SegmentCount"]),
            "Slides": int(s["Slides"]), "CurveType": letter(s["CurveType"]),
            "Length": number_json(s["Length"]), "EdgeSounds": text_json(b.edge_sounds(i, raw=True)),
            "EdgeSets": text_json(b.edge_sets(i, raw=True)),
            "Points": [[number_json(x, True), number_json(y, True)] for x, y in b.slider_points(i)],
            "Segments": [{"Type": letter(g["Type"]), "Degree": int(g["Degree"]),
                          "HasDegree": int(g["HasDegree"]), "FirstPoint": int(g["FirstPoint"]),
                          "PointCount": int(g["PointCount"])} for g in segments]})
    j["Sliders"] = sliders
    j["VelocityPresets"] = [number_json(v) for v in b.velocity_presets]
    j["Counts"] = {"Breaks": len(b.breaks), "ComboColours": len(b.combo_colours),
                   "TimingPoints": len(b.timing_points), "HitObjects": len(b.hit_objects),
                   "Sliders": len(b.sliders), "PathSegments": len(b.path_segments),
                   "ControlPoints": len(b.control_points),
                   "VelocityPresets": len(b.velocity_presets)}
    return j


def dump(tool, path, backend):
    command = [str(tool), "dump", "--compact", str(path)] + (["--scalar"] if backend == "scalar" else [])
    out = subprocess.run(command, capture_output=True, check=False).stdout
    return json.loads(out)


def test_example_equals_the_host_record(tool, backend):
    b = tarn.parse(EXAMPLE, backend=backend)
    assert b.backend == backend
    assert record_json(b) == dump(tool, EXAMPLE, backend)
    # Spot checks that the comparison itself reads the right things.
    assert (b.title, b.title_unicode, b.circle_size, b.format_version) == (
        "Tarn Test Track", "\u30bf\u30fc\u30f3\u30fb\u30c6\u30b9\u30c8", 4.0, 14)
    assert b.sliders["CurveType"].tolist() == [b"B", b"L"]


def test_generated_files_equal_the_host_record(tool, backend, corpus):
    files = tarn.find_beatmaps(corpus)
    assert len(files) == 24
    seen_segments = seen_invalid_text = False
    for path in files:
        b = tarn.parse(path, backend=backend)
        assert record_json(b) == dump(tool, path, backend), path
        seen_segments |= len(b.path_segments) > 0
        seen_invalid_text |= isinstance(text_json(b.raw("creator")), dict)
    assert seen_segments and seen_invalid_text  # the generator reached the cases that matter


def test_bytes_path_and_buffers_give_the_same_record(backend):
    data = EXAMPLE.read_bytes()
    expected = record_json(tarn.parse(EXAMPLE, backend=backend))
    for source in (data, bytearray(data), memoryview(data), str(EXAMPLE)):
        assert record_json(tarn.parse(source, backend=backend)) == expected


def test_sections_limit_the_parse():
    b = tarn.parse(EXAMPLE, sections=["metadata"])
    assert b.title == "Tarn Test Track"
    assert len(b.hit_objects) == 0 and b.circle_size == 5.0  # the default, [Difficulty] skipped
    assert len(tarn.parse(EXAMPLE, sections="Hit-Objects, timing_points").hit_objects) == 6


LINE_REPORT = re.compile(r"(\d+): (rejected|unhandled) in (\[[A-Za-z]*\]): (.*)$")


def test_rejected_lines_are_the_ones_tarn_check_reports(tool, corpus, backend):
    seen = 0
    for path in tarn.find_beatmaps(corpus)[:8] + [str(EXAMPLE)]:
        b = tarn.parse(path, backend=backend)
        lines = b.rejected_lines(unhandled=True)
        out = subprocess.run([str(tool), "check", "--unhandled", path], capture_output=True,
                             text=True, check=False).stdout
        expected = []
        for line in out.splitlines():
            match = LINE_REPORT.match(line[len(path) + 1 :]) if line.startswith(path) else None
            if match:  # not the counts line
                number, verdict, section, text = match.groups()
                expected.append((int(number), section, verdict, text))
        assert [(l.number, l.section, l.verdict, l.text) for l in lines] == expected, path
        rejected = b.rejected_lines()
        assert all(l.verdict == "rejected" for l in rejected)
        assert sum(l.count for l in rejected) == b.error_count
        seen += len(rejected)
    assert seen > 0
    # Only the sections the parse read are judged.
    assert tarn.parse(tarn.find_beatmaps(corpus)[0], sections="metadata").rejected_lines() == []
