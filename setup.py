"""Builds the extension angles._angles with the project's own CMake build.

pyproject.toml holds the package's metadata; this file adds what it cannot
say: the version, read from the project() line of CMakeLists.txt (the one
place the project writes it), and a build_ext that configures this tree with
the Python binding on and builds that one target.
"""

import os
import re
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version():
    """The version in the project() line of CMakeLists.txt."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"^project\(angles\s+VERSION\s+(\d+\.\d+\.\d+)", text, re.M)
    if match is None:
        raise RuntimeError("CMakeLists.txt has no project(angles VERSION x.y.z) line")
    return match.group(1)


def pybind11_cmake_dir():
    """The CMake package of the pybind11 this interpreter imports, or None.

    An isolated build (pip without --no-build-isolation) installs pybind11
    from pyproject.toml's build requirements into a directory of its own,
    where CMake's find_package would not look; the module knows where its
    pybind11Config.cmake is. Without the module, find_package searches the
    system's prefixes (Debian's pybind11-dev in /usr/lib/cmake/pybind11)."""
    try:
        import pybind11
    except ImportError:
        return None
    return pybind11.get_cmake_dir()


def build_jobs():
    """Parallel build jobs: CMAKE_BUILD_PARALLEL_LEVEL when set, else one per
    core this process may run on."""
    level = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL")
    if level:
        return level
    return str(len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count())


class CMakeExtension(Extension):
    """An extension whose sources CMake knows; setuptools compiles nothing."""

    def __init__(self, name, target):
        super().__init__(name, sources=[])
        self.target = target


class CMakeBuild(build_ext):
    """Configures the tree for the binding alone (no tests, no static
    programs) in the build_temp directory and builds the module straight into
    the place setuptools packs it from."""

    def build_extension(self, ext):
        module_path = Path(self.get_ext_fullpath(ext.name)).resolve()
        build_dir = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake",
            "-S", str(ROOT),
            "-B", str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DANGLES_BUILD_PYTHON=ON",
            # For clang-tidy in the quality step.
            "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
            "-DANGLES_BUILD_TESTS=OFF",
            "-DANGLES_STATIC_PROGRAM=OFF",
            f"-DPython3_EXECUTABLE={sys.executable}",
            f"-DANGLES_PYTHON_MODULE_DIR={module_path.parent}",
        ]
        cmake_dir = pybind11_cmake_dir()
        if cmake_dir is not None:
            configure.append(f"-Dpybind11_DIR={cmake_dir}")
        subprocess.run(configure, check=True)
        build = ["cmake", "--build", str(build_dir), "--target", ext.target,
                 "--parallel", build_jobs()]
        subprocess.run(build, check=True)
        if not module_path.is_file():
            raise RuntimeError(f"the CMake build made no {module_path}")


setup(
    version=project_version(),
    ext_modules=[CMakeExtension("angles._angles", target="angles_python")],
    cmdclass={"build_ext": CMakeBuild},
    # Beside the CMake presets' build/NAME directories, not among them.
    options={"build": {"build_base": "build/python-package"}},
)
