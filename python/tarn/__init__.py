"""Tarn: fast parsing of .osu beatmaps into NumPy arrays, pandas tables and Dask frames.

    >>> import tarn
    >>> beatmap = tarn.parse("song.osu")          # or bytes, bytearray, memoryview, mmap
    >>> beatmap.title, beatmap.circle_size
    >>> beatmap.hit_objects["Time"]              # read-only NumPy views, no copy
    >>> beatmap.frame("hit_objects")             # a pandas DataFrame
    >>> beatmap.derived["EndTime"]               # slider end times, beat lengths, combos
    >>> for b in tarn.parse_many(tarn.scan("maps/")): ...   # every core, input order
    >>> tarn.summary_frame("maps/")              # one row per file, as `tarn scan --jsonl`

Submodules: tarn.dask (corpora on a Dask cluster), tarn.plot (matplotlib pictures).
`python3 -m tarn plot FILE.osu OUT.png` draws a beatmap.
"""

from ._tarn import (
    ARRAY_NAMES,
    DERIVED_FLAGS,
    RECORD_FIELDS,
    Beatmap,
    EditableMap,
    EngineError,
    ParseManyIterator,
    ReportedLine,
    array_dtype,
    cpu_supports_avx2,
    engine_info,
    parse,
    parse_many,
    write,
)
from ._files import scan
from ._frames import SUMMARY_COLUMNS, summary_frame

__all__ = [
    "ARRAY_NAMES",
    "DERIVED_FLAGS",
    "RECORD_FIELDS",
    "SUMMARY_COLUMNS",
    "Beatmap",
    "EditableMap",
    "EngineError",
    "ParseManyIterator",
    "ReportedLine",
    "array_dtype",
    "cpu_supports_avx2",
    "engine_info",
    "parse",
    "parse_many",
    "write",
    "scan",
    "summary_frame",
]
