"""One pandas frame over many files, built with NumPy from the parsed arrays: the arrays of all
files are concatenated (one copy), then cut into columns; only the per-file steps run in Python.
"""

import os

import numpy as np

from . import _tarn
from ._files import resolve_paths
from ._frames import array_columns, frame_of, object_columns

__all__ = ["read_hit_objects", "read_summaries", "read_timing_points"]


def _path_column(names, counts):
    """A categorical `path` column: each file's name once per row of it, built from codes, the
    categories in input order."""
    import pandas as pd

    codes = np.repeat(np.arange(len(names), dtype=np.int32), counts)
    if len(set(names)) != len(names):  # a path listed twice: one category for it
        categories = list(dict.fromkeys(names))
        position = {n: i for i, n in enumerate(categories)}
        codes = np.array([position[n] for n in names], dtype=np.int32)[codes]
        names = categories
    return pd.Categorical.from_codes(codes, categories=names)


class _Stacked:
    """The arrays of many files as one structured array, field by field: each field is gathered
    straight from the files' views into one new array (one copy, not a copy of whole elements
    and then of the field)."""

    def __init__(self, parts, dtype):
        self.parts, self.dtype, self._fields = parts, dtype, {}

    def __len__(self):
        return sum(len(p) for p in self.parts)

    def __getitem__(self, field):
        if field not in self._fields:
            if self.parts:
                self._fields[field] = np.concatenate([p[field] for p in self.parts])
            else:
                self._fields[field] = np.empty(0, dtype=self.dtype.fields[field][0])
        return self._fields[field]


def _parsed(paths, threads, backend, sections):
    files = resolve_paths(paths)
    return files, _tarn.parse_many(
        files, threads=threads, backend=backend, sections=sections, errors="raise"
    )


def _array_table(paths, name, sections, *, threads, backend, derived=False):
    files, results = _parsed(paths, threads, backend, sections)
    parts, derived_parts, counts = [], [], []
    with results:
        for beatmap in results:
            array = beatmap.array(name)
            parts.append(array)
            counts.append(len(array))
            if derived:
                derived_parts.append(beatmap.derived)
    rows = _Stacked(parts, _tarn.array_dtype(name))
    if name == "hit_objects":
        values = _Stacked(derived_parts, _tarn.array_dtype("derived")) if derived else None
        columns = object_columns(rows, values, derived)
    else:
        columns = array_columns(rows, name)
    table = {"path": _path_column([os.fspath(f) for f in files], counts)}
    table.update(columns)
    return frame_of(table)


def read_hit_objects(paths, *, threads=None, backend=None, derived=False):
    """Every hit object of every file as one DataFrame: a categorical `path` column, then the
    columns of Beatmap.frame("hit_objects") (with derived=True the derived ones too).

    paths: a directory (scanned), a glob pattern or an iterable of paths. Files are parsed on
    `threads` threads (default: every core); only the hit objects section and what the derived
    values need are read. A file that cannot be read raises its OSError.
    """
    sections = None if derived else ["hit_objects"]
    return _array_table(paths, "hit_objects", sections, threads=threads, backend=backend,
                        derived=derived)


def read_timing_points(paths, *, threads=None, backend=None):
    """Every timing point of every file as one DataFrame: `path`, then the columns of
    Beatmap.frame("timing_points"). Arguments as for read_hit_objects."""
    return _array_table(paths, "timing_points", ["timing_points"], threads=threads,
                        backend=backend)


def read_summaries(paths, *, threads=None, backend=None):
    """One row per file, as tarn.summary_frame (the same function under the name of its
    siblings)."""
    from ._frames import summary_frame

    return summary_frame(paths, threads=threads, backend=backend)
