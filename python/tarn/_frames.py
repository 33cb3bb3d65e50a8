"""pandas tables: one output array of a beatmap, and one summary row per file.

pandas is imported on first use, so that `import tarn` costs only NumPy.
"""

import os

import numpy as np

from . import _tarn
from ._files import find_beatmaps, resolve_paths

__all__ = ["SUMMARY_COLUMNS", "array_frame", "summary_frame", "summary_rows"]

# The columns of summary_frame, in order, with their pandas dtypes: path, then the fields of a
# `tarn scan --jsonl` line (bytes, beatmap, the metadata and the counts, flattened; the host
# library lists them once), then the error of a file that could not be read (None otherwise).
# Nullable dtypes, so that the row of an unreadable file holds <NA> where it has no value.
SUMMARY_COLUMNS = {"path": "object", **dict(_tarn.SUMMARY_FIELDS), "error": "object"}

# The kinds a hit object can have, in the order of _tarn.object_kinds's indices ("none" last).
OBJECT_KINDS = list(_tarn.OBJECT_KINDS[:-1])
# The kind code of every Type & 0x8B (the circle, slider, spinner and hold bits), as the host
# library's kind rule gives it: -1 when no kind bit is set. A column of kinds is one lookup.
_KIND_CODES = _tarn.kinds_of_types(np.arange(256, dtype=np.int32)).astype(np.int8)
_KIND_CODES[_KIND_CODES == len(OBJECT_KINDS)] = -1
# One-letter str per byte value: a column of them is one lookup, no per-row str built.
_LETTERS = np.array([chr(i) for i in range(256)], dtype=object)
_LETTERS[0] = ""

# One-byte 0/1 fields shown as bool.
_BOOL_FIELDS = {"NewCombo", "HasDegree", "Kiai"}


_kind_dtype = None


def categorical(codes, categories_dtype):
    """A pandas Categorical over int8 codes already known to be valid (-1 or a category's
    index): pandas' constructor checks every code and hashes the categories on each call, which
    costs more than the rest of a frame; the internal constructor skips that where it exists."""
    import pandas as pd

    simple_new = getattr(pd.Categorical, "_simple_new", None)
    if simple_new is not None:
        try:
            return simple_new(codes, categories_dtype)
        except TypeError:  # another pandas' signature
            pass
    return pd.Categorical.from_codes(codes, dtype=categories_dtype)


def _object_kinds(types):
    """The kind of each hit object, by the first of the circle, slider, spinner, hold bits: a
    categorical built from codes, with no per-row strings."""
    global _kind_dtype
    if _kind_dtype is None:
        import pandas as pd

        _kind_dtype = pd.CategoricalDtype(OBJECT_KINDS)
    return categorical(_KIND_CODES[np.asarray(types) & 0x8B], _kind_dtype)


def as_written(singles):
    """float32 values as float64 holding each one's shortest decimal (5.3, not
    5.300000190734863), so that they compare equal to the text they came from. Whole numbers
    (most positions) convert directly; the others through NumPy's shortest repr, vectorised."""
    singles = np.asarray(singles, dtype=np.float32)
    out = singles.astype(np.float64)
    # Infinities equal their truncation; NaN does not, and goes through its repr unharmed.
    fraction = singles != np.trunc(singles)
    if fraction.any():
        out[fraction] = singles[fraction].astype("U32").astype(np.float64)
    return out


def array_columns(array, name):
    """The columns of output array `name` as a dict of NumPy arrays (see array_frame)."""
    if name == "combo_colours":
        rgb = np.asarray(array, dtype=np.uint8).reshape(-1, 3)
        return {"R": rgb[:, 0].copy(), "G": rgb[:, 1].copy(), "B": rgb[:, 2].copy()}
    if name == "velocity_presets":
        return {"Velocity": np.array(array)}
    columns = {}
    for field in array.dtype.names:
        if name == "derived" and field == "Padding":
            continue
        column = array[field]
        if column.dtype.kind == "S":
            column = _LETTERS[column.view(np.uint8)]
        elif column.dtype == np.float32:
            column = as_written(column)
        elif field in _BOOL_FIELDS:
            column = column != 0
        else:
            # A copy of a view (even a contiguous one): frames own their columns. An array
            # already owned (a many-file column, concatenated) is taken as it is.
            if column.base is not None or not column.flags.writeable:
                column = np.array(column)
        columns[field] = column
    return columns


# The derived values a hit object frame can carry (derived=True): EndTime replaces the record's
# (a slider's real end), the others come after the record's columns.
DERIVED_COLUMNS = (
    "EndTime", "ComboNumber", "ComboIndex", "ComboColourIndex", "TimingPointIndex",
    "UninheritedPointIndex", "BeatLength", "SliderVelocity", "SlideDuration", "Kiai", "Flags",
)


def _derived_names(derived):
    if derived is True:
        return list(DERIVED_COLUMNS)
    if isinstance(derived, str):
        derived = [derived]
    try:
        names = list(derived)
    except TypeError:
        raise TypeError(f"derived must be a bool or a list of column names, got {derived!r}") from None
    for n in names:
        if n not in DERIVED_COLUMNS:
            raise ValueError(f"derived: unknown column {n!r} (known: {', '.join(DERIVED_COLUMNS)})")
    return names


def object_columns(objects, derived_values=None, derived=False):
    """hit_objects columns, the derived ones joined when asked for (same rows, no loop)."""
    columns = array_columns(objects, "hit_objects")
    columns["Kind"] = _object_kinds(objects["Type"])
    if derived is not False and derived is not None:
        extra = array_columns(derived_values, "derived")
        for n in _derived_names(derived):
            columns[n] = extra[n]
    return columns


def _frame_from_blocks(columns):
    """A DataFrame with one block per column, each a view of its array: pandas' dict
    constructor checks and converts every column in Python, which for a map's frame costs as
    much as parsing the map. Uses pandas' internal block API; frame_of falls back to the public
    constructor wherever that API differs."""
    import pandas as pd
    from pandas._libs.internals import BlockPlacement
    from pandas.core.internals import BlockManager
    from pandas.core.internals.blocks import new_block, new_block_2d

    blocks = []
    for i, values in enumerate(columns.values()):
        place = BlockPlacement(slice(i, i + 1))
        if isinstance(values, np.ndarray):
            blocks.append(new_block_2d(values.reshape(1, -1), place))
        else:  # an extension array (the categorical Kind)
            blocks.append(new_block(values, place, ndim=2))
    rows = len(next(iter(columns.values()))) if columns else 0
    axes = [pd.Index(list(columns)), pd.RangeIndex(rows)]
    return pd.DataFrame(BlockManager(tuple(blocks), axes, verify_integrity=False), copy=False)


_blocks_work = None


def _check_blocks():
    """Whether _frame_from_blocks gives what the public constructor gives, on this pandas."""
    import pandas as pd

    sample = {"a": np.arange(3, dtype=np.int32), "b": np.array([0.5, 1.0, 2.0]),
              "c": np.array([True, False, True]), "d": np.array(["x", "y", "z"], dtype=object)}
    sample["k"] = categorical(np.array([0, -1, 1], dtype=np.int8), pd.CategoricalDtype(["u", "v"]))
    try:
        pd.testing.assert_frame_equal(_frame_from_blocks(sample), pd.DataFrame(sample))
        return True
    except Exception:  # any difference or missing API: the public constructor
        return False


def frame_of(columns):
    """A DataFrame over the columns (a dict of equal-length arrays), without copying them."""
    global _blocks_work
    if _blocks_work is None:
        _blocks_work = _check_blocks()
    if _blocks_work and columns:
        return _frame_from_blocks(columns)
    import pandas as pd

    return pd.DataFrame(columns, copy=False)


def array_frame(beatmap, name, *, derived=False):
    """The output array `name` of `beatmap` as a DataFrame (a copy; the arrays are the views).

    Columns follow the dtype's fields; one-byte curve and segment types become one-letter str;
    single-precision values (X, Y) are float64 holding their shortest decimal; NewCombo, HasDegree
    and Kiai are bool. combo_colours gives R, G, B columns; velocity_presets a Velocity column;
    hit_objects gets a categorical Kind column (circle, slider, spinner, hold) and, with
    derived=True (or a list of DERIVED_COLUMNS), the derived values: EndTime becomes the real end
    (sliders included), ComboNumber, ComboColourIndex, ... come after Kind. derived leaves out
    its Padding byte. events gives one row per slider event: Object (its hit-object index), Kind
    (categorical: Head, Tick, Repeat, LastTick, Tail), Time, X, Y, Span.
    """
    if derived is not False and derived is not None and name != "hit_objects":
        raise ValueError(f"derived columns join hit_objects only, not {name!r}")
    if name == "events":
        return _events_frame(beatmap)
    array = beatmap.array(name)
    if name == "hit_objects":
        values = beatmap.derived if derived is not False and derived is not None else None
        return frame_of(object_columns(array, values, derived))
    return frame_of(array_columns(array, name))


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

    paths: a directory (searched for .osu files as tarn.find_beatmaps does; `path` is then relative to it,
    '/' separated, exactly as `tarn scan` writes it), a glob pattern, or an iterable of paths
    (`path` is then each path as given). A file that cannot be read gets a row with its `error`
    and <NA> elsewhere; it never stops the table.
    """
    if isinstance(paths, (str, os.PathLike)) and os.path.isdir(paths):
        root = os.fsdecode(os.fspath(paths))
        files = find_beatmaps(root)
        names = [os.path.relpath(f, root).replace(os.sep, "/") for f in files]
    else:
        files = resolve_paths(paths)
        names = files
    return rows_to_frame(summary_rows(files, names, threads=threads, backend=backend))
