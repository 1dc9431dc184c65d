"""Shared pieces of the package's tests: where the native programs are, the
project's version as CMake reads it, the tests' probe module, the tables of
coordinate texts and of moves every suite reads (tests/data), and moves of
every kind.

The tests exercise the installed package (``import angles``); the programs
they compare it with are the C++ build's, found through ANGLES_PROGRAM and
ANGLES_BATCH or in build/release of this tree. The probe module
(tests/python/probe, angles_probe) is built by scripts/test-python.sh into
ANGLES_PYTHON_PROBE_DIR (build/python-probe by default); the package ships
none of it.
"""

import importlib
import os
import re
import sys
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


def load_probe():
    """The angles_probe module of tests/python/probe."""
    where = Path(os.environ.get("ANGLES_PYTHON_PROBE_DIR", ROOT / "build" / "python-probe"))
    if str(where) not in sys.path:
        sys.path.insert(0, str(where))
    try:
        return importlib.import_module("angles_probe")
    except ImportError as error:
        pytest.fail(f"no angles_probe module in {where} ({error}): "
                    "scripts/test-python.sh builds it")


@pytest.fixture(scope="session")
def probe():
    """The tests' probe module: the thread's floating-point state, a digest
    that keeps the GIL."""
    return load_probe()


@pytest.fixture(scope="session")
def project_version():
    """The version in the project() line of CMakeLists.txt."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"^project\(angles\s+VERSION\s+(\d+\.\d+\.\d+)", text, re.M)
    assert match is not None, "CMakeLists.txt has no project() version"
    return match.group(1)


REASONS = ("too_long", "no_digits", "bad_digit", "out_of_range")


def decode_text(field):
    r"""The bytes a text field of tests/data/coordinates.tsv stands for: \\ a
    backslash, \xHH a byte, \( \) a group, \{N} the byte, escape or group
    before it N times in all."""
    out = bytearray()
    unit = group = None  # where the last unit, and an open group, begin in out
    i = 0
    while i < len(field):
        if field[i] != "\\":
            unit = len(out)
            out += field[i].encode("ascii")
            i += 1
            continue
        kind = field[i + 1 : i + 2]
        if kind == "\\":
            unit = len(out)
            out.append(0x5C)
            i += 2
        elif kind == "x" and re.fullmatch(r"[0-9A-Fa-f]{2}", field[i + 2 : i + 4]):
            unit = len(out)
            out.append(int(field[i + 2 : i + 4], 16))
            i += 4
        elif kind == "(" and group is None:
            group = len(out)
            i += 2
        elif kind == ")" and group is not None:
            unit, group = group, None
            i += 2
        elif kind == "{" and unit is not None and (close := field.find("}", i)) > i + 2:
            out += out[unit:] * (int(field[i + 2 : close]) - 1)
            unit = None
            i = close + 1
        else:
            raise ValueError(f"bad escape at {i} of {field!r}")
    if group is not None:
        raise ValueError(f"unclosed group in {field!r}")
    return bytes(out)


def coordinate_rows():
    """tests/data/coordinates.tsv as (text bytes, value or reason) pairs."""
    rows = []
    path = ROOT / "tests" / "data" / "coordinates.tsv"
    for number, line in enumerate(path.read_text(encoding="ascii").splitlines(), 1):
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        assert len(fields) >= 2, f"{path}:{number}: no outcome"
        outcome = fields[1]
        if outcome not in REASONS:
            assert re.fullmatch(r"-?\d+", outcome), f"{path}:{number}: {outcome!r}"
            outcome = int(outcome)
        rows.append((decode_text(fields[0]), outcome))
    return rows


def known_moves():
    """tests/data/moves.tsv as (start, end, (uX, uY)) triples."""
    rows = []
    path = ROOT / "tests" / "data" / "moves.tsv"
    for number, line in enumerate(path.read_text(encoding="ascii").splitlines(), 1):
        if not line or line.startswith("#"):
            continue
        values = [int(field) for field in line.split("\t")[:8]]
        assert len(values) == 8, f"{path}:{number}: not eight numbers"
        rows.append((tuple(values[:3]), tuple(values[3:6]), tuple(values[6:])))
    return rows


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


INTEGER_DTYPES = ["int8", "int16", "int32", "int64", "uint8", "uint16", "uint32", "uint64"]
#: pandas' nullable integer dtypes, which hold NA beside their values.
NULLABLE_DTYPES = [name.capitalize().replace("Uint", "UInt") for name in INTEGER_DTYPES]


def fitting_moves(moves, dtype):
    """moves made to fit an integer dtype (numpy's or pandas' name of it):
    as they are for the 32- and 64-bit signed ones, reduced modulo 100 for
    the small and the unsigned ones."""
    if dtype.lower() in ("int32", "int64"):
        return moves
    return numpy.abs(moves) % 100


@pytest.fixture
def rng():
    """A generator with a fixed seed, so that a failure repeats."""
    return numpy.random.default_rng(20261222)


# Hypothesis keeps no example database in the tree, and its examples' time
# is not judged (the runs share small machines with other work).
settings.register_profile("angles", database=None, deadline=None)
settings.load_profile("angles")
