"""The package's functions on known moves, on every form of input they take,
and on every input they refuse."""

import array
import doctest
import importlib.metadata
import re

import numpy
import pytest

import angles
from conftest import coordinate_rows, known_moves

# Moves with the angles they must give, one behaviour a row
# (tests/data/moves.tsv, which every suite reads).
KNOWN = known_moves()


def test_version_is_the_projects(project_version):
    assert angles.__version__ == project_version
    assert importlib.metadata.version("angles") == project_version


def test_the_extension_holds_the_package_functions_and_nothing_else():
    names = {name for name in dir(angles._angles) if not name.startswith("__")}
    assert names == {
        "compute_angles",
        "result_line",
        "parse_coordinate",
        "_compute_many",
        "_explain_json",
        "_keeping_floating_point_state",
        "MAX_THREADS",
    }


def test_the_package_docstring_examples():
    failed, tried = doctest.testmod(angles)
    assert tried > 0 and failed == 0


@pytest.mark.parametrize("start, end, expected", KNOWN)
def test_known_moves(start, end, expected):
    assert angles.compute_angles(start, end) == expected
    assert angles.result_line(start, end) == (
        "[{},{},{}] => [{},{},{}]: uX={} uY={}".format(*start, *end, *expected)
    )
    row = numpy.array([start + end])
    assert angles.compute_many(row).tolist() == [list(expected)]


def test_points_of_any_sequence_and_integer_type():
    expected = angles.compute_angles((10, -3, 7), (7, 1, 4))
    forms = [
        ([10, -3, 7], [7, 1, 4]),
        (numpy.array([10, -3, 7]), numpy.array([7, 1, 4], dtype=numpy.int8)),
        ((numpy.int64(10), numpy.int16(-3), numpy.uint8(7)), array.array("i", [7, 1, 4])),
        (array.array("b", [10, -3, 7]), array.array("B", [7, 1, 4])),
    ]
    for start, end in forms:
        assert angles.compute_angles(start, end) == expected
        assert angles.result_line(start, end) == "[10,-3,7] => [7,1,4]: uX=36 uY=225"


def test_result_line_of_the_extremes():
    start = (-(2**31), -(2**31), -(2**31))
    end = (2**31 - 1, 0, -(2**31))
    ux, uy = angles.compute_angles(start, end)
    assert angles.result_line(start, end) == (
        f"[-2147483648,-2147483648,-2147483648] => [2147483647,0,-2147483648]: uX={ux} uY={uy}"
    )


def test_compute_many_shape_and_dtype():
    empty = angles.compute_many(numpy.empty((0, 6), dtype=numpy.int32))
    assert empty.shape == (0, 2) and empty.dtype == numpy.int32
    rows = [list(s + e) for s, e, _ in KNOWN]
    found = angles.compute_many(rows)
    assert found.shape == (len(KNOWN), 2) and found.dtype == numpy.int32
    assert found.flags.c_contiguous and found.flags.writeable
    assert [tuple(r) for r in found.tolist()] == [x for _, _, x in KNOWN]


def test_compute_many_takes_any_integer_layout(rng):
    base = rng.integers(-(2**31), 2**31, size=(500, 6)).astype(numpy.int32)
    base[::3] = rng.integers(-181, 182, size=base[::3].shape)
    expected = angles.compute_many(base)
    wide = numpy.zeros((500, 12), dtype=numpy.int32)
    wide[:, ::2] = base
    forms = {
        "int64": base.astype(numpy.int64),
        "big-endian": base.astype(">i4"),
        "big-endian int64": base.astype(">i8"),
        "Fortran order": numpy.asfortranarray(base),
        "strided columns": wide[:, ::2],
        "reversed rows": base[::-1][::-1],
        "list": base.tolist(),
        "tuple of tuples": tuple(map(tuple, base.tolist())),
        "read-only": numpy.frombuffer(base.tobytes(), dtype=numpy.int32).reshape(500, 6),
    }
    for name, form in forms.items():
        assert numpy.array_equal(angles.compute_many(form), expected), name
    small = base[::3]
    for dtype in (numpy.int8, numpy.int16, numpy.uint8, numpy.uint16, numpy.uint32, numpy.uint64):
        fitting = numpy.abs(small) % 100
        assert numpy.array_equal(
            angles.compute_many(fitting.astype(dtype)), angles.compute_many(fitting)
        ), dtype


def test_compute_many_leaves_its_input_alone(rng):
    moves = rng.integers(-1000, 1000, size=(100, 6)).astype(numpy.int32)
    kept = moves.copy()
    angles.compute_many(moves, threads=3)
    assert numpy.array_equal(moves, kept)


def _moves_with(value, row=2, column=4, dtype=numpy.int64):
    moves = numpy.zeros((4, 6), dtype=dtype)
    moves[row, column] = value
    return moves


# compute_many's refusals: the input, the exception, a pattern its message
# must match.
BAD_MOVES = [
    ("floats", numpy.zeros((2, 6)), TypeError, "integers, not float64"),
    ("float list", [[0, 0, 0, 1.5, 0, 0]], TypeError, "float64"),
    ("complex", numpy.zeros((2, 6), dtype=complex), TypeError, "complex"),
    ("objects", numpy.array([[0] * 6], dtype=object), TypeError, "object"),
    ("mixed list", [[0, 0, 0, 0, 0, None]], TypeError, "object"),
    ("strings", numpy.array([["1"] * 6]), TypeError, "integers"),
    ("bools", numpy.zeros((2, 6), dtype=bool), TypeError, "bools"),
    ("datetimes", numpy.zeros((2, 6), dtype="datetime64[s]"), TypeError, "integers"),
    ("one dimension", numpy.zeros(6, dtype=numpy.int32), ValueError, r"\(n, 6\).*\(6,\)"),
    ("five columns", numpy.zeros((3, 5), dtype=numpy.int32), ValueError, r"\(3, 5\)"),
    ("seven columns", [[0] * 7], ValueError, r"\(1, 7\)"),
    ("three dimensions", numpy.zeros((2, 6, 1), dtype=numpy.int32), ValueError, "shape"),
    ("scalar", 5, ValueError, "shape"),
    ("empty list", [], ValueError, "shape"),
    ("ragged", [[0] * 6, [0] * 5], ValueError, ""),
    ("2^31", _moves_with(2**31), OverflowError, r"moves\[2, 4\] = 2147483648 .*32-bit"),
    ("-2^31-1", _moves_with(-(2**31) - 1), OverflowError, r"moves\[2, 4\] = -2147483649"),
    ("int64 extreme", _moves_with(-(2**63), 0, 0), OverflowError, r"moves\[0, 0\]"),
    ("uint32", _moves_with(2**32 - 1, 3, 5, numpy.uint32), OverflowError, r"moves\[3, 5\]"),
    ("uint64", _moves_with(2**64 - 1, 1, 1, numpy.uint64), OverflowError, r"moves\[1, 1\]"),
    ("list 2^31", [[0] * 6, [0, 0, 0, 2**31, 0, 0]], OverflowError, r"moves\[1, 3\]"),
    ("list 2^63", [[0] * 6, [0, 0, 2**63, 0, 0, 0]], OverflowError, r"moves\[1, 2\]"),
    ("list 2^70", [[0, 0, 0, 0, 0, -(2**70)]], OverflowError, r"moves\[0, 5\]"),
]


@pytest.mark.parametrize(
    "moves, error, message", [case[1:] for case in BAD_MOVES], ids=[case[0] for case in BAD_MOVES]
)
def test_compute_many_refuses(moves, error, message):
    with pytest.raises(error, match=message):
        angles.compute_many(moves)


def test_masked_arrays_are_taken_only_when_nothing_is_masked(rng):
    moves = rng.integers(-(2**31), 2**31, size=(300, 6)).astype(numpy.int64)
    expected = angles.compute_many(moves)
    for mask in (numpy.ma.nomask, False, numpy.zeros(moves.shape, dtype=bool)):
        taken = angles.compute_many(numpy.ma.masked_array(moves, mask=mask))
        assert type(taken) is numpy.ndarray and numpy.array_equal(taken, expected)
    # A masked value is refused whatever lies under it (here one out of
    # range, and one in range whose angles would otherwise come back), and
    # the first one, row by row, is named.
    mask = numpy.zeros(moves.shape, dtype=bool)
    mask[200, 1] = mask[7, 5] = mask[7, 3] = True
    for under in (0, 2**40):
        data = moves.copy()
        data[7, 3] = under
        with pytest.raises(ValueError, match=r"moves\[7, 3\] is masked"):
            angles.compute_many(numpy.ma.masked_array(data, mask=mask), threads=2)
    # The type and shape are checked first, as for any array.
    with pytest.raises(TypeError, match="float64"):
        angles.compute_many(numpy.ma.masked_array(numpy.zeros((2, 6)), mask=True))
    with pytest.raises(ValueError, match=r"\(2, 5\)"):
        angles.compute_many(numpy.ma.masked_array(numpy.zeros((2, 5), dtype=int), mask=True))


def test_the_first_value_out_of_range_is_named():
    moves = numpy.zeros((5, 6), dtype=numpy.int64)
    moves[4, 0] = 2**40
    moves[1, 5] = -(2**33)
    moves[1, 4] = 2**31
    with pytest.raises(OverflowError, match=r"moves\[1, 4\] = 2147483648"):
        angles.compute_many(moves)


# compute_many's thread counts that are refused.
BAD_THREADS = [
    (0, ValueError),
    (-1, ValueError),
    (257, ValueError),
    (1.0, TypeError),
    ("2", TypeError),
    (True, TypeError),
    (None, TypeError),
]


@pytest.mark.parametrize("threads, error", BAD_THREADS)
def test_compute_many_refuses_threads(threads, error):
    with pytest.raises(error, match="threads"):
        angles.compute_many([[0] * 6], threads=threads)


class _Index:
    """An integer by __index__, or whatever __index__ raises instead."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        if isinstance(self.value, BaseException):
            raise self.value
        return self.value


# The point functions' refusals (compute_angles and result_line alike).
BAD_POINTS = [
    ((0, 0, 1.0), TypeError, r"start\[2\] must be an integer, not float"),
    ((0, "1", 0), TypeError, r"start\[1\] must be an integer, not str"),
    ((True, 0, 0), TypeError, r"start\[0\] .*bool"),
    ((numpy.bool_(False), 0, 0), TypeError, r"start\[0\] .*bool"),
    ((None, 0, 0), TypeError, r"start\[0\]"),
    ((0, 0), ValueError, "start must hold 3 coordinates, not 2"),
    ((0, 0, 0, 0), ValueError, "not 4"),
    (5, TypeError, "sequence"),
    ("abc", TypeError, "sequence"),
    (b"abc", TypeError, "sequence"),
    # Byte strings and memoryviews are not points, even when their bytes
    # would make one: b"\x03\x04\x00" is no (3, 4, 0), as b"340" is no
    # (51, 52, 48).
    (b"\x03\x04\x00", TypeError, "sequence of three integers, not bytes"),
    (bytearray(b"\x03\x04\x00"), TypeError, "not bytearray"),
    (memoryview(b"\x03\x04\x00"), TypeError, "not memoryview"),
    (memoryview(array.array("i", [3, 4, 0])), TypeError, "not memoryview"),
    ((0, _Index(TypeError("no")), 0), TypeError, r"start\[1\] must be an integer, not _Index"),
    ((0, _Index(1.5), 0), TypeError, r"start\[1\] must be an integer"),
    ({0, 1, 2}, TypeError, "sequence"),
    ((0, 2**31, 0), OverflowError, r"start\[1\] = 2147483648 is outside the 32-bit range"),
    ((0, 0, -(2**31) - 1), OverflowError, r"start\[2\] = -2147483649"),
    ((2**100, 0, 0), OverflowError, r"start\[0\]"),
    ((numpy.uint64(2**63), 0, 0), OverflowError, r"start\[0\]"),
]


@pytest.mark.parametrize("function", [angles.compute_angles, angles.result_line])
@pytest.mark.parametrize("point, error, message", BAD_POINTS)
def test_point_functions_refuse(function, point, error, message):
    with pytest.raises(error, match=message):
        function(point, (0, 0, 0))
    with pytest.raises(error, match=message.replace("start", "end")):
        function((0, 0, 0), point)


class _Raised(Exception):
    """An exception of the caller's own."""


# What an argument's __index__ may raise beside TypeError: each reaches the
# caller as it was raised.
INDEX_ERRORS = [KeyboardInterrupt, MemoryError, OverflowError, ValueError, _Raised]


@pytest.mark.parametrize("error", INDEX_ERRORS)
def test_exceptions_of_index_propagate_as_they_are(error):
    raised = error("from __index__")
    calls = {
        "compute_angles start": lambda: angles.compute_angles((0, _Index(raised), 0), (1, 2, 3)),
        "compute_angles end": lambda: angles.compute_angles((0, 0, 0), (1, 2, _Index(raised))),
        "result_line": lambda: angles.result_line((_Index(raised), 0, 0), (1, 2, 3)),
        "threads": lambda: angles.compute_many([[0] * 6], threads=_Index(raised)),
    }
    for name, call in calls.items():
        with pytest.raises(error) as caught:
            call()
        assert caught.value is raised, name
    assert angles.compute_angles((0, _Index(3), 0), (_Index(-4), 0, 0)) == angles.compute_angles(
        (0, 3, 0), (-4, 0, 0)
    )


# The texts of one coordinate every suite reads (tests/data/coordinates.tsv),
# with the value or the reason; each is given as bytes, and as str where its
# bytes are UTF-8 (a str is read as its UTF-8 bytes).
REASON_TEXTS = {
    "too_long": "too long",
    "no_digits": "no digits",
    "bad_digit": "not a digit of its base",
    "out_of_range": "out of range",
}
COORDINATE_ROWS = coordinate_rows()


def _forms(text):
    try:
        return [text, text.decode("utf-8")]
    except UnicodeDecodeError:
        return [text]


@pytest.mark.parametrize(
    "text, outcome", COORDINATE_ROWS, ids=[repr(text[:24]) for text, _ in COORDINATE_ROWS]
)
def test_parse_coordinate_table(text, outcome):
    for form in _forms(text):
        if isinstance(outcome, int):
            assert angles.parse_coordinate(form) == outcome
            continue
        with pytest.raises(ValueError, match=re.escape(REASON_TEXTS[outcome])) as caught:
            angles.parse_coordinate(form)
        assert "is not a coordinate" in str(caught.value)


@pytest.mark.parametrize("text", [5, None, bytearray(b"5"), memoryview(b"5"), ["5"]])
def test_parse_coordinate_takes_str_or_bytes(text):
    with pytest.raises(TypeError, match="str or bytes"):
        angles.parse_coordinate(text)


def test_an_unencodable_text_is_a_value_error():
    with pytest.raises(ValueError):
        angles.parse_coordinate("1\ud8002")
