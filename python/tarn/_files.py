"""Finding beatmap files."""

import os

__all__ = ["find_beatmaps", "scan", "resolve_paths"]


def _is_beatmap_name(name):
    return name.lower().endswith(".osu")


def find_beatmaps(directory):
    """Every .osu file under `directory` (recursively, any case of the extension), as a sorted
    list of str paths: sorted by their path relative to `directory`, as `tarn scan` orders them.

    Raises FileNotFoundError when `directory` does not exist and NotADirectoryError when it is a
    file. Unreadable subdirectories are skipped, as `tarn scan` skips them.
    """
    root = os.fspath(directory)
    if isinstance(root, bytes):
        root = os.fsdecode(root)
    if not os.path.exists(root):
        raise FileNotFoundError(2, "No such file or directory", root)
    if not os.path.isdir(root):
        raise NotADirectoryError(20, "Not a directory", root)
    found = []
    for folder, _, files in os.walk(root):
        found.extend(os.path.join(folder, f) for f in files if _is_beatmap_name(f))
    found = [p for p in found if os.path.isfile(p)]
    # Sorted by the relative path's bytes, '/' separated, as the tool sorts them.
    found.sort(key=lambda p: os.fsencode(os.path.relpath(p, root).replace(os.sep, "/")))
    return found


def scan(directory):
    """Deprecated name of find_beatmaps (it lists files; `tarn scan` parses them)."""
    import warnings

    warnings.warn("tarn.scan is deprecated: use tarn.find_beatmaps", DeprecationWarning,
                  stacklevel=2)
    return find_beatmaps(directory)


def resolve_paths(paths_or_glob):
    """A list of str paths from a directory (scanned), a glob pattern, one path, or an iterable
    of paths."""
    if isinstance(paths_or_glob, (str, os.PathLike)):
        text = os.fspath(paths_or_glob)
        if isinstance(text, bytes):
            text = os.fsdecode(text)
        if os.path.isdir(text):
            return find_beatmaps(text)
        if any(c in text for c in "*?["):
            import glob

            return sorted(glob.glob(text, recursive=True))
        return [text]
    if isinstance(paths_or_glob, (bytes, bytearray, memoryview)):
        raise TypeError(
            "expected a directory, a glob pattern or an iterable of paths, got "
            f"{type(paths_or_glob).__name__}"
        )
    result = []
    for i, p in enumerate(paths_or_glob):
        if not isinstance(p, (str, os.PathLike)):
            raise TypeError(f"paths must be str or os.PathLike, got {type(p).__name__} at position {i}")
        result.append(os.fsdecode(os.fspath(p)))
    return result
