"""Test setup: the package from the build tree, the built tool, and generated beatmaps.

TARN_BUILD_DIR names the CMake build tree (default: <repository>/build); the package is taken
from <build>/python and the tool from <build>/tools/tarn. Worker processes (the Dask cluster,
subprocesses) inherit the same PYTHONPATH.
"""

import os
import pathlib
import sys

import pytest

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(os.environ.get("TARN_BUILD_DIR", REPOSITORY / "build"))
PACKAGE_DIR = BUILD / "python"
sys.path.insert(0, str(PACKAGE_DIR))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
os.environ["PYTHONPATH"] = os.pathsep.join(
    [str(PACKAGE_DIR)] + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p]
)

# Run from python/, the source package (no extension module) would shadow the built one for
# `python -c` and `-m` subprocesses, which put the working directory first on sys.path.
if (pathlib.Path.cwd() / "tarn" / "__init__.py").exists() and not list(
    (pathlib.Path.cwd() / "tarn").glob("_tarn*.so")
):
    os.chdir(REPOSITORY)

import tarn  # noqa: E402

import beatmap_writer  # noqa: E402

EXAMPLE = REPOSITORY / "examples" / "beatmaps" / "example.osu"
TOOL = BUILD / "tools" / "tarn"


def _backends():
    backends = ["scalar"]
    if tarn.cpu_supports_avx2():
        backends.insert(0, "avx2")
    return backends


@pytest.fixture(params=_backends())
def backend(request):
    """Each engine build this processor runs (both on any AVX2 machine)."""
    return request.param


@pytest.fixture(scope="session")
def tool():
    if not TOOL.exists():
        pytest.skip(f"the tarn tool is not built ({TOOL})")
    return TOOL


@pytest.fixture(scope="session")
def corpus(tmp_path_factory):
    """A folder of generated beatmaps (seeded, so the same on every run), in subfolders."""
    root = tmp_path_factory.mktemp("corpus")
    return beatmap_writer.write_corpus(root, count=24, seed=7)
