"""Corpora past one machine: Dask DataFrames partitioned by groups of files.

    >>> import tarn.dask
    >>> summaries = tarn.dask.read_summaries("corpus/**/*.osu")
    >>> objects = tarn.dask.read_hit_objects("corpus/")
    >>> objects.groupby("path").Time.max().compute()          # any Dask scheduler

Each partition parses its files when it is computed, on whichever worker runs it; only the list
of paths travels, so the files must be readable at the same paths on every worker (a shared
file system). The engine is found on each worker as on this machine.
"""

import functools

import dask.dataframe as dd

from ._files import resolve_paths
from ._frames import rows_to_frame, summary_rows
from ._tables import read_hit_objects as read_hit_objects_locally

__all__ = ["read_summaries", "read_hit_objects"]


def _groups(paths_or_glob, files_per_partition):
    if not isinstance(files_per_partition, int) or isinstance(files_per_partition, bool):
        raise TypeError(f"files_per_partition must be an int, got {files_per_partition!r}")
    if files_per_partition < 1:
        raise ValueError(f"files_per_partition must be at least 1, got {files_per_partition}")
    files = resolve_paths(paths_or_glob)
    if not files:
        raise FileNotFoundError(f"no beatmap files found for {paths_or_glob!r}")
    return [files[i : i + files_per_partition] for i in range(0, len(files), files_per_partition)]


def _summary_meta():
    return rows_to_frame([])


def _summary_partition(files, backend):
    # One thread per partition: the scheduler already runs partitions side by side.
    return rows_to_frame(summary_rows(files, threads=1, backend=backend))


def read_summaries(paths_or_glob, *, files_per_partition=64, backend=None):
    """A dask DataFrame of one row per file: the columns of tarn.summary_frame (`path` the path
    as listed). paths_or_glob: a directory, a glob pattern (``**`` allowed) or an iterable of
    paths. Unreadable files get a row with their `error`."""
    groups = _groups(paths_or_glob, files_per_partition)
    return dd.from_map(
        functools.partial(_summary_partition, backend=backend),
        groups,
        meta=_summary_meta(),
        label="tarn-summaries",
        enforce_metadata=False,
    )


def _hit_object_partition(files, backend):
    # The local reader's own code, one thread per partition; `path` as a plain str column, since
    # each partition's categories differ.
    frame = read_hit_objects_locally(files, threads=1, backend=backend)
    frame["path"] = frame["path"].astype(object)
    return frame


def _hit_object_meta():
    return _hit_object_partition([], None)


def read_hit_objects(paths_or_glob, *, files_per_partition=64, backend=None):
    """A dask DataFrame of every hit object of every file: a `path` column, then the columns of
    Beatmap.frame("hit_objects") (tarn.read_hit_objects builds each partition). A file that
    cannot be read fails its partition with its FileNotFoundError / OSError."""
    groups = _groups(paths_or_glob, files_per_partition)
    return dd.from_map(
        functools.partial(_hit_object_partition, backend=backend),
        groups,
        meta=_hit_object_meta(),
        label="tarn-hit-objects",
        enforce_metadata=False,
    )
