"""The package against the native angles program, one process per move, and
its functions against each other: compute_many row by row against
compute_angles, result_line against the line written from compute_angles,
parse_coordinate against Python's own integers."""

import subprocess

import numpy
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import angles
from conftest import INT32_MAX, INT32_MIN, random_moves

PROGRAM_MOVES = 320


def program_line(program, words):
    """What the program writes for its six arguments."""
    run = subprocess.run([str(program), *words], capture_output=True, check=True)
    assert run.stderr == b""
    return run.stdout


def text_forms(value, choice):
    """One of the program's forms of a coordinate's text, chosen by choice;
    every form reads back as value."""
    pattern = value & 0xFFFFFFFF
    forms = [
        str(value),
        f"0x{pattern:x}",
        f"${pattern:X}",
        f"%{pattern:b}",
        f"&{pattern:o}",
        f" \t{value:+d}",
        f"-0x{(-value) & 0xFFFFFFFF:x}",
    ]
    return forms[choice % len(forms)]


def test_moves_of_every_kind_against_the_program(angles_program, rng):
    moves = random_moves(rng, PROGRAM_MOVES)
    choices = rng.integers(0, 1000, size=moves.shape)
    many = angles.compute_many(moves)
    for move, choice, row in zip(moves.tolist(), choices.tolist(), many.tolist()):
        start, end = move[:3], move[3:]
        words = [text_forms(v, c) for v, c in zip(move, choice)]
        assert [angles.parse_coordinate(w) for w in words] == move, words
        line = angles.result_line(start, end)
        assert program_line(angles_program, words) == line.encode() + b"\r\n", words
        assert angles.compute_angles(start, end) == tuple(row), move
        assert line.endswith(f": uX={row[0]} uY={row[1]}")


def test_compute_many_row_by_row(rng):
    moves = random_moves(rng, 20000)
    found = angles.compute_many(moves)
    expected = [angles.compute_angles(m[:3], m[3:]) for m in moves.tolist()]
    assert [tuple(r) for r in found.tolist()] == expected


coordinates = st.one_of(
    st.integers(INT32_MIN, INT32_MAX),
    st.integers(-200, 200),
    st.sampled_from([INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX]),
)
points = st.tuples(coordinates, coordinates, coordinates)


@settings(max_examples=200)
@given(st.lists(st.tuples(points, points), min_size=1, max_size=40), st.integers(1, 4))
def test_every_function_agrees_on_any_move(pairs, threads):
    """compute_many, compute_angles and result_line give the same angles, and
    the line is the program's format of the coordinates and those angles."""
    moves = numpy.array([start + end for start, end in pairs], dtype=numpy.int64)
    found = angles.compute_many(moves, threads=threads).tolist()
    for (start, end), row in zip(pairs, found):
        ux, uy = angles.compute_angles(start, end)
        assert [ux, uy] == row
        assert 0 <= ux <= 360 and 0 <= uy <= 360
        assert angles.result_line(start, end) == (
            "[{},{},{}] => [{},{},{}]: uX={} uY={}".format(*start, *end, ux, uy)
        )


@settings(max_examples=200)
@given(points, points, st.tuples(coordinates, coordinates, coordinates))
def test_angles_depend_on_the_differences_alone(start, end, shift):
    """Moving both points by the same vector keeps the angles, wherever the
    moved points still have 32-bit coordinates."""
    moved_start = tuple(s + t for s, t in zip(start, shift))
    moved_end = tuple(e + t for e, t in zip(end, shift))
    if all(INT32_MIN <= v <= INT32_MAX for v in moved_start + moved_end):
        assert angles.compute_angles(moved_start, moved_end) == angles.compute_angles(start, end)


BASES = {"": 10, "$": 16, "x": 16, "X": 16, "0x": 16, "0X": 16, "%": 2, "&": 8}
DIGITS = "0123456789abcdefABCDEF"


def expected_value(sign, prefix, digits):
    """The value of a text by the rules of the program's coordinates, from
    Python's integers, or the reason it is rejected."""
    base = BASES[prefix]
    if not digits:
        return "no digits"
    if any(int(d, 16) >= base for d in digits):
        return "not a digit of its base"
    magnitude = int(digits, base)
    if base == 10:
        limit = 2**31 if sign == "-" else 2**31 - 1
        if magnitude > limit:
            return "out of range"
        return -magnitude if sign == "-" else magnitude
    if magnitude > 0xFFFFFFFF:
        return "out of range"
    pattern = (-magnitude if sign == "-" else magnitude) & 0xFFFFFFFF
    return pattern - 2**32 if pattern >= 2**31 else pattern


@settings(max_examples=500)
@given(
    st.text(alphabet=" \t", max_size=3),
    st.sampled_from(["", "+", "-"]),
    st.sampled_from(sorted(BASES)),
    st.one_of(
        st.text(alphabet=DIGITS, max_size=12),
        st.integers(0, 2**33).map(str),
        st.integers(0, 2**33).map(lambda v: f"{v:x}"),
        st.integers(0, 2**33).map(lambda v: f"{v:b}"),
    ),
)
def test_parse_coordinate_against_python_integers(blanks, sign, prefix, digits):
    text = blanks + sign + prefix + digits
    expected = expected_value(sign, prefix, digits)
    if isinstance(expected, int):
        assert angles.parse_coordinate(text) == expected
        assert angles.parse_coordinate(text.encode()) == expected
    else:
        with pytest.raises(ValueError, match=expected):
            angles.parse_coordinate(text)
