"""Tarn: fast parsing of .osu beatmaps into NumPy arrays, pandas tables and Dask frames.

    >>> import tarn
    >>> beatmap = tarn.parse("song.osu")          # or bytes, bytearray, memoryview, mmap
    >>> beatmap.title, beatmap.circle_size
    >>> beatmap.hit_objects["Time"]              # read-only NumPy views, no copy
    >>> beatmap.frame("hit_objects")             # a pandas DataFrame
    >>> beatmap.derived["EndTime"]               # slider end times, beat lengths, combos
    >>> beatmap.slider_path(3)                   # a slider's curve as drawn, (n, 2) float64
    >>> beatmap.frame("events")                  # heads, ticks, repeats and tails of sliders
    >>> for b in tarn.parse_many(tarn.scan("maps/")): ...   # every core, input order
    >>> tarn.summary_frame("maps/")              # one row per file, as `tarn scan --jsonl`

Submodules: tarn.dask (corpora on a Dask cluster), tarn.plot (matplotlib pictures).
`python3 -m tarn plot FILE.osu OUT.png` draws a beatmap.
"""

from ._tarn import (
    ARRAY_NAMES,
    DERIVED_FLAGS,
    EVENT_KINDS,
    GEOMETRY_FLAGS,
    RECORD_FIELDS,
    Beatmap,
    EngineError,
    ParseManyIterator,
    ReportedLine,
    array_dtype,
    cpu_supports_avx2,
    engine_info,
    parse,
    parse_many,
)
from ._files import scan
from ._frames import SUMMARY_COLUMNS, summary_frame

__all__ = [
    "ARRAY_NAMES",
    "DERIVED_FLAGS",
    "EVENT_KINDS",
    "GEOMETRY_FLAGS",
    "RECORD_FIELDS",
    "SUMMARY_COLUMNS",
    "Beatmap",
    "EngineError",
    "ParseManyIterator",
    "ReportedLine",
    "array_dtype",
    "cpu_supports_avx2",
    "engine_info",
    "parse",
    "parse_many",
    "scan",
    "summary_frame",
]
