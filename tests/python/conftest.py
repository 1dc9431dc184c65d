"""Shared pieces of the package's tests: where the native programs are, the
project's version as CMake reads it, and moves of every kind.

The tests exercise the installed package (``import angles``); the programs
they compare it with are the C++ build's, found through ANGLES_PROGRAM and
ANGLES_BATCH or in build/release of this tree.
"""

import os
import re
from pathlib import Path

import numpy
import pytest
from hypothesis import settings

ROOT = Path(__file__).resolve().parents[2]
INT32_MIN = -(2**31)
INT32_MAX = 2**31 - 1


def _program(variable, name):
    path = Path(os.environ.get(variable, ROOT / "build" / "release" / name))
    if not (path.is_file() and os.access(path, os.X_OK)):
        pytest.fail(f"no {name} program at {path}: build the release preset or set {variable}")
    return path


@pytest.fixture(scope="session")
def angles_program():
    """The native angles program."""
    return _program("ANGLES_PROGRAM", "angles")


@pytest.fixture(scope="session")
def batch_program():
    """The native angles-batch program."""
    return _program("ANGLES_BATCH", "angles-batch")


@pytest.fixture(scope="session")
def project_version():
    """The version in the project() line of CMakeLists.txt."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"^project\(angles\s+VERSION\s+(\d+\.\d+\.\d+)", text, re.M)
    assert match is not None, "CMakeLists.txt has no project() version"
    return match.group(1)


def random_moves(rng, count):
    """count moves as an int64 array of shape (count, 6), of four kinds in
    turn: differences within +-181 (the domain and the box around it, where
    the engine looks planes up), widened differences up to +-2^20, moves
    between extreme coordinates (+-2^31 and their neighbours, where the
    differences pass 32 bits), and any 32-bit coordinates."""
    kinds = numpy.arange(count) % 4
    start = rng.integers(-(2**24), 2**24, size=(count, 3))
    small = start + rng.integers(-181, 182, size=(count, 3))
    wide = start + rng.integers(-(2**20), 2**20 + 1, size=(count, 3))
    extremes = numpy.array([INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX])
    extreme_moves = rng.choice(extremes, size=(count, 6))
    anything = rng.integers(INT32_MIN, INT32_MAX + 1, size=(count, 6))
    moves = numpy.empty((count, 6), dtype=numpy.int64)
    moves[kinds == 0] = numpy.hstack([start, small])[kinds == 0]
    moves[kinds == 1] = numpy.hstack([start, wide])[kinds == 1]
    moves[kinds == 2] = extreme_moves[kinds == 2]
    moves[kinds == 3] = anything[kinds == 3]
    return moves


@pytest.fixture
def rng():
    """A generator with a fixed seed, so that a failure repeats."""
    return numpy.random.default_rng(20261222)


# Hypothesis keeps no example database in the tree, and its examples' time
# is not judged (the runs share small machines with other work).
settings.register_profile("angles", database=None, deadline=None)
settings.load_profile("angles")
