"""The parse entry points as Python functions over the extension module's: the same calls, but
picklable by name (a pybind11 function pickles as its capsule, which cannot be pickled), so that
multiprocessing.Pool.map(tarn.parse, files) works, and Beatmaps pickle through _restore_beatmap.
"""

from . import _tarn

__all__ = ["parse", "parse_many", "parse_text"]


def parse(source, *, sections=None, backend=None, mmap=False):
    return _tarn.parse(source, sections=sections, backend=backend, mmap=mmap)


def parse_text(text, *, sections=None, backend=None):
    return _tarn.parse_text(text, sections=sections, backend=backend)


def parse_many(paths, *, threads=None, sections=None, backend=None, errors="return"):
    return _tarn.parse_many(paths, threads=threads, sections=sections, backend=backend,
                            errors=errors)


def _restore_beatmap(data, flags):
    """Loads a pickled Beatmap: parses its input bytes again with the sections it had."""
    return _tarn._restore_beatmap(data, flags)


for _function in (parse, parse_text, parse_many, _restore_beatmap):
    _function.__doc__ = getattr(_tarn, _function.__name__).__doc__
    _function.__module__ = "tarn"
del _function
