"""pip install support: builds the extension and the C++ tool with the project's CMake and
bundles the host library and both engine builds inside the package, where the host finds them
beside itself; the `tarn` console script runs the tool (and draws with `tarn plot`).
The build takes several minutes; `pip install -v` shows its progress.

    python3 -m venv --system-site-packages .venv
    .venv/bin/python -m pip install --no-build-isolation ./python

Offline: everything comes from the repository and Debian's packages (see
scripts/install-deps.sh); numpy and pandas are taken from the system site packages.
"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        destination = Path(self.get_ext_fullpath(ext.name)).resolve()
        destination.parent.mkdir(parents=True, exist_ok=True)
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        subprocess.check_call(
            ["cmake", "-S", str(ROOT), "-B", str(build), *generator,
             "-DCMAKE_BUILD_TYPE=Release", "-DTARN_BUILD_TESTS=OFF", "-DTARN_BUILD_TOOLS=ON",
             "-DTARN_BUILD_PYTHON=ON", "-DTARN_PYTHON_BUNDLE=ON",
             f"-DPython3_EXECUTABLE={sys.executable}"])
        subprocess.check_call(["cmake", "--build", str(build), "--target", "tarn_python", "tarn"])
        package = build / "python" / "tarn"
        (module,) = package.glob("_tarn*.so")
        shutil.copyfile(module, destination)
        # The host library under its run-time name, and the engine builds beside it.
        libraries = build / "src"
        for name in ("libtarn_host.so.0", "libtarn_engine_avx2.so", "libtarn_engine_scalar.so"):
            shutil.copyfile((libraries / name).resolve(), destination.parent / name)
        # The C++ tool, which the `tarn` console script runs for every command but plot.
        tool = destination.parent / "bin" / "tarn"
        tool.parent.mkdir(exist_ok=True)
        shutil.copyfile(build / "tools" / "tarn", tool)
        tool.chmod(0o755)


setup(
    packages=["tarn"],
    package_data={"tarn": ["*.pyi", "py.typed"]},
    ext_modules=[CMakeExtension("tarn._tarn")],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
