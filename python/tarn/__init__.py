"""Tarn: fast parsing of .osu beatmaps into NumPy arrays, pandas tables and Dask frames.

    >>> import tarn
    >>> beatmap = tarn.parse("song.osu")          # a path; or bytes, bytearray, memoryview, mmap
    >>> beatmap.title, beatmap.circle_size       # 'Song', 5.3
    >>> beatmap.hit_objects["Time"]              # read-only NumPy views, no copy
    >>> beatmap.frame("hit_objects", derived=True)   # a pandas DataFrame, real end times
    >>> beatmap.slider_path(3)                   # a slider's curve as drawn, (n, 2) float64
    >>> beatmap.frame("events")                  # heads, ticks, repeats and tails of sliders
    >>> for b in tarn.parse_many(tarn.find_beatmaps("maps/")): ...   # every core, input order
    >>> tarn.read_hit_objects("maps/")           # one frame over many files
    >>> tarn.summary_frame("maps/")              # one row per file, as `tarn scan --jsonl`

Submodules: tarn.dask (corpora on a Dask cluster), tarn.plot (matplotlib pictures).
`tarn-plot` / `python3 -m tarn plot FILE.osu OUT.png` draws a beatmap. pandas, Dask and
matplotlib are imported when first used.
"""

from ._tarn import (
    ARRAY_NAMES,
    DERIVED_FLAGS,
    EVENT_KINDS,
    GEOMETRY_FLAGS,
    RECORD_FIELDS,
    Beatmap,
    EditableMap,
    EngineError,
    ParseManyIterator,
    ReportedLine,
    array_dtype,
    cpu_supports_avx2,
    engine_info,
    write,
)
from ._entry import _restore_beatmap, parse, parse_many, parse_text
from ._constants import (
    Countdown,
    DerivedFlag,
    HitSound,
    Mode,
    ObjectKind,
    ObjectType,
    SampleSet,
)
from ._files import find_beatmaps, scan

__all__ = [
    "ARRAY_NAMES",
    "DERIVED_FLAGS",
    "EVENT_KINDS",
    "GEOMETRY_FLAGS",
    "RECORD_FIELDS",
    "SUMMARY_COLUMNS",
    "Beatmap",
    "Countdown",
    "DerivedFlag",
    "EditableMap",
    "EngineError",
    "HitSound",
    "Mode",
    "ObjectKind",
    "ObjectType",
    "ParseManyIterator",
    "ReportedLine",
    "SampleSet",
    "array_dtype",
    "cpu_supports_avx2",
    "engine_info",
    "find_beatmaps",
    "parse",
    "parse_many",
    "parse_text",
    "read_hit_objects",
    "read_summaries",
    "read_timing_points",
    "write",
    "scan",
    "summary_frame",
]

# Names whose modules import NumPy (and pandas when called): loaded on first use, so that
# `import tarn` costs only the extension module.
_LAZY = {
    "SUMMARY_COLUMNS": "._frames",
    "summary_frame": "._frames",
    "read_hit_objects": "._tables",
    "read_summaries": "._tables",
    "read_timing_points": "._tables",
}


def __getattr__(name):
    module = _LAZY.get(name)
    if module is None:
        raise AttributeError(f"module 'tarn' has no attribute {name!r}")
    import importlib

    value = getattr(importlib.import_module(module, __name__), name)
    globals()[name] = value
    return value


def __dir__():
    return sorted(set(globals()) | set(_LAZY))


for _object in (find_beatmaps, scan, EngineError):
    _object.__module__ = __name__
del _object

# The C++ API calls them reported lines (tarn::reported_lines): the same name here, the older
# one kept.
Beatmap.reported_lines = Beatmap.rejected_lines
