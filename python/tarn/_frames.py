"""pandas tables: one output array of a beatmap, and one summary row per file.

pandas is imported on first use, so that `import tarn` costs only NumPy.
"""

import os

import numpy as np

from . import _tarn
from ._files import resolve_paths, scan

__all__ = ["SUMMARY_COLUMNS", "array_frame", "summary_frame", "summary_rows"]

# The columns of summary_frame, in order, with their pandas dtypes: the fields of a
# `tarn scan --jsonl` line (path, bytes, beatmap, the metadata and the counts, flattened), then
# the error of a file that could not be read (None otherwise). Nullable dtypes, so that the row
# of an unreadable file holds <NA> where it has no value.
SUMMARY_COLUMNS = {
    "path": "object",
    "bytes": "Int64",
    "beatmap": "boolean",
    "FormatVersion": "Int64",
    "Title": "object",
    "Artist": "object",
    "Creator": "object",
    "Version": "object",
    "BeatmapID": "Int64",
    "BeatmapSetID": "Int64",
    "Mode": "Int64",
    "HitObjects": "Int64",
    "Circles": "Int64",
    "Sliders": "Int64",
    "Spinners": "Int64",
    "Holds": "Int64",
    "TimingPoints": "Int64",
    "Breaks": "Int64",
    "ComboColours": "Int64",
    "ControlPoints": "Int64",
    "PathSegments": "Int64",
    "ErrorCount": "Int64",
    "UnhandledEventCount": "Int64",
    "error": "object",
}

_KINDS = np.array(["circle", "slider", "spinner", "hold", "none"], dtype=object)


def _object_kinds(types):
    """The kind of each hit object, by the first of the circle, slider, spinner, hold bits."""
    import pandas as pd

    index = np.select(
        [types & 1 != 0, types & 2 != 0, types & 8 != 0, types & 128 != 0], [0, 1, 2, 3], 4
    )
    return pd.Categorical(_KINDS[index], categories=list(_KINDS[:4]))


def array_frame(beatmap, name):
    """The output array `name` of `beatmap` as a DataFrame (a copy; the arrays are the views).

    Columns follow the dtype's fields; one-byte curve and segment types become one-letter str.
    combo_colours gives R, G, B columns; velocity_presets a Velocity column; hit_objects gets a
    categorical Kind column (circle, slider, spinner, hold); derived leaves out its Padding byte.
    events gives one row per slider event: Object (its hit-object index), Kind (categorical:
    Head, Tick, Repeat, LastTick, Tail), Time, X, Y, Span.
    """
    import pandas as pd

    if name == "events":
        return _events_frame(beatmap)
    array = beatmap.array(name)
    if name == "combo_colours":
        packed = array.astype(np.uint32)
        return pd.DataFrame(
            {
                "R": ((packed >> 16) & 0xFF).astype(np.uint8),
                "G": ((packed >> 8) & 0xFF).astype(np.uint8),
                "B": (packed & 0xFF).astype(np.uint8),
            }
        )
    if name == "velocity_presets":
        return pd.DataFrame({"Velocity": np.array(array)})
    columns = {}
    for field in array.dtype.names:
        if name == "derived" and field == "Padding":
            continue
        column = array[field]
        if column.dtype.kind == "S":
            column = column.astype("U1").astype(object)
        else:
            column = np.ascontiguousarray(column)
        columns[field] = column
    frame = pd.DataFrame(columns)
    if name == "hit_objects":
        frame["Kind"] = _object_kinds(array["Type"])
    return frame


def _events_frame(beatmap):
    import pandas as pd

    events, offsets = beatmap.events()
    counts = np.diff(offsets.astype(np.int64))
    objects = np.repeat(np.arange(len(counts), dtype=np.int64), counts)
    kinds = pd.Categorical.from_codes(events["Kind"].astype(np.int8), categories=_tarn.EVENT_KINDS)
    return pd.DataFrame(
        {
            "Object": objects,
            "Kind": kinds,
            "Time": np.array(events["Time"]),
            "X": np.array(events["X"]),
            "Y": np.array(events["Y"]),
            "Span": np.array(events["Span"]),
        }
    )


def _empty_summary():
    import pandas as pd

    return pd.DataFrame({c: pd.Series(dtype=t) for c, t in SUMMARY_COLUMNS.items()})


def summary_rows(paths, names=None, *, threads=None, backend=None):
    """The summary rows of `paths` as a list of dicts (names: the `path` value of each row)."""
    names = paths if names is None else names
    rows = []
    for name, result in zip(names, _tarn.parse_many(paths, threads=threads, backend=backend)):
        if isinstance(result, BaseException):
            rows.append({"path": name, "error": str(result)})
        else:
            row = {"path": name}
            row.update(result.summary())
            row["error"] = None
            rows.append(row)
    return rows


def rows_to_frame(rows):
    import pandas as pd

    if not rows:
        return _empty_summary()
    frame = pd.DataFrame.from_records(rows, columns=list(SUMMARY_COLUMNS))
    return frame.astype(SUMMARY_COLUMNS)


def summary_frame(paths, *, threads=None, backend=None):
    """One row per file: the fields of `tarn scan --jsonl` (SUMMARY_COLUMNS), parsed on all cores.

    paths: a directory (scanned for .osu files as tarn.scan does; `path` is then relative to it,
    '/' separated, exactly as `tarn scan` writes it), a glob pattern, or an iterable of paths
    (`path` is then each path as given). A file that cannot be read gets a row with its `error`
    and <NA> elsewhere; it never stops the table.
    """
    if isinstance(paths, (str, os.PathLike)) and os.path.isdir(paths):
        root = os.fsdecode(os.fspath(paths))
        files = scan(root)
        names = [os.path.relpath(f, root).replace(os.sep, "/") for f in files]
    else:
        files = resolve_paths(paths)
        names = files
    return rows_to_frame(summary_rows(files, names, threads=threads, backend=backend))
