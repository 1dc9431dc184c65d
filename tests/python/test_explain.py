"""angles.explain against ``angles-batch --explain``, and the explanation's
columns of compute_frame.

The dict must be the program's line for the move, for random moves of every
kind and for named ones (no move, both special cases, the fold, the mirror,
the 32-bit extremes, beyond the domain, moves where the double formula gives
another digit). Its integer steps are checked on their own with Python
integers, and every decimal against the exact value of its 80 bits."""

import json
import math
import subprocess
from decimal import ROUND_HALF_EVEN, Decimal, localcontext
from fractions import Fraction

import numpy
import pandas
import pytest

import angles
from conftest import INT32_MAX, INT32_MIN, random_moves

NAMED = [
    (1, 2, 3, 1, 2, 3),  # no move at all
    (0, 0, 0, 0, 5, 0),  # no move in the x-z plane only
    (0, 0, 0, 3, 4, 0),  # uX 90 with uY 90
    (0, 0, 0, -1, -1, 0),  # the fold, then uX 180 with uY 270
    (0, 0, 0, 0, 0, -5),  # the fold of 180
    (10, -3, 7, 7, 1, 4),  # the fold of 126, by a remainder of 36
    (0, 0, 0, -1, -1, 52),  # the mirror to 360
    (0, 0, 0, 1, 1, 1),  # the double formula gives 45 in both planes
    (0, 0, 0, 1351, 0, 780),  # beyond the domain
    (INT32_MIN, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX),
    (INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN),
    (INT32_MIN, 0, INT32_MAX, INT32_MAX, 0, INT32_MIN),
]


def sample_moves(rng):
    return [tuple(move) for move in NAMED] + [
        tuple(int(v) for v in row) for row in random_moves(rng, 240)
    ]


def native_explain(batch_program, moves):
    """The lines of angles-batch --explain for the moves, without their LF."""
    text = "".join(" ".join(map(str, move)) + "\n" for move in moves)
    run = subprocess.run(
        [str(batch_program), "--explain"], input=text.encode(), capture_output=True, check=True
    )
    lines = run.stdout.decode("ascii").split("\n")
    assert lines.pop() == "", "the output ends with a line end"
    assert len(lines) == len(moves)
    return lines


def exact_value(value):
    """The exact value of an 80-bit extended value's fields."""
    exponent = int(value["exponent"], 16)
    significand = int(value["significand"], 16)
    assert len(value["exponent"]) == 4 and len(value["significand"]) == 16
    assert exponent < 0x7FFF
    power = max(exponent, 1) - 16383 - 63
    magnitude = Fraction(significand) * Fraction(2) ** power
    return -magnitude if value["sign"] else magnitude


def decimal_text(value):
    """value (a Fraction) rounded to 21 significant digits, to nearest with
    ties to even, written positionally (every value here has a decimal
    exponent within -20..20): "0" for zero."""
    if value == 0:
        return "0"
    sign = "-" if value < 0 else ""
    magnitude = abs(value)
    exponent = math.floor(math.log10(magnitude))
    # log10 of a double may be one off near a power of ten: settle it exactly.
    while Fraction(10) ** exponent > magnitude:
        exponent -= 1
    while Fraction(10) ** (exponent + 1) <= magnitude:
        exponent += 1
    scaled = magnitude / Fraction(10) ** (exponent - 20)
    with localcontext() as context:
        context.prec = 200
        digits = int(
            (Decimal(scaled.numerator) / Decimal(scaled.denominator)).to_integral_value(
                rounding=ROUND_HALF_EVEN
            )
        )
    # The quotient to 200 digits decides every tie the same way as the exact
    # value, except an exact tie, which the division keeps exact.
    if digits == 10**21:
        digits //= 10
        exponent += 1
    text = str(digits)
    assert len(text) == 21 and -20 <= exponent <= 20
    if exponent >= 0:
        whole, fraction = text[: exponent + 1], text[exponent + 1 :]
        return sign + whole + ("." + fraction if fraction else "")
    return sign + "0." + "0" * (-exponent - 1) + text


def check_plane(plane, side, z, what):
    assert (plane["side"], plane["z"]) == (side, z), what
    assert (plane["scaledSide"], plane["scaledZ"]) == (256 * side, 256 * z), what
    total = (256 * side) ** 2 + (256 * z) ** 2
    assert plane["sum"] == str(total), what
    assert plane["distance"] == math.isqrt(total), what
    assert plane["mirrored"] == (side < 0), what
    expected_angle = 360 - plane["truncated"] if plane["mirrored"] else plane["truncated"]
    assert plane["angle"] == expected_angle, what
    assert plane["doubleDiffers"] == (plane["double"] != plane["angle"]), what
    if total == 0:
        assert [plane[key] for key in ("ratio", "radians", "degrees", "nearest", "offset")] == [
            None
        ] * 5, what
        return
    for key in ("ratio", "radians", "degrees"):
        value = plane[key]
        assert value["decimal"] == decimal_text(exact_value(value)), f"{what} {key}"
    degrees = exact_value(plane["degrees"])
    assert plane["truncated"] == math.floor(degrees), what
    assert plane["nearest"] == math.floor(degrees + Fraction(1, 2)), what
    assert plane["offset"] == decimal_text(degrees - plane["nearest"]), what


def test_explain_is_the_line_of_angles_batch_explain(batch_program, rng):
    moves = sample_moves(rng)
    lines = native_explain(batch_program, moves)
    seen = set()
    for move, line in zip(moves, lines):
        start, end = move[:3], move[3:]
        what = " ".join(map(str, move))
        found = angles.explain(start, end)
        assert found == json.loads(line), what
        assert json.dumps(found, separators=(",", ":")) == line, what
        check_plane(found["heading"], end[0] - start[0], end[2] - start[2], f"{what} heading")
        check_plane(found["pitch"], end[1] - start[1], end[2] - start[2], f"{what} pitch")
        assert (found["uX"], found["uY"]) == angles.compute_angles(start, end), what
        assert found["uY"] == found["heading"]["angle"], what
        for key in ("heading", "pitch"):
            if found[key]["doubleDiffers"]:
                seen.add(f"{key} double differs")
            if found[key]["mirrored"]:
                seen.add("mirrored")
            if found[key]["ratio"] is None:
                seen.add("no move in a plane")
        if found["fold"]["applied"]:
            seen.add("fold")
        if not found["smallDomain"]:
            seen.add("beyond the domain")
        seen.add(f"special {found['special']}")
    # Every case the sample is meant to hold was compared.
    assert seen >= {
        "heading double differs",
        "pitch double differs",
        "mirrored",
        "no move in a plane",
        "fold",
        "beyond the domain",
        "special none",
        "special uX90uY90",
        "special uX180uY270",
    }


@pytest.mark.parametrize(
    "start, end, error",
    [
        ((0, 0), (0, 0, 0), ValueError),
        ((0, 0, 0), (0, 0, 2**31), OverflowError),
        ((0, 0, 0), (0, 0, 1.5), TypeError),
        ((0, 0, 0), (0, True, 0), TypeError),
        ("000", (0, 0, 0), TypeError),
    ],
)
def test_explain_refuses_what_compute_angles_refuses(start, end, error):
    with pytest.raises(error):
        angles.compute_angles(start, end)
    with pytest.raises(error):
        angles.explain(start, end)


def test_compute_frame_explain_adds_each_rows_margins_and_flags(rng):
    moves = numpy.vstack([numpy.array(NAMED, dtype=numpy.int64), random_moves(rng, 400)])
    frame = pandas.DataFrame(moves, columns=list(angles.MOVE_COLUMNS))
    frame.index = frame.index * 2 + 5
    result = angles.compute_frame(frame, explain=True)
    assert list(result.columns) == list(angles.MOVE_COLUMNS) + ["uX", "uY"] + list(
        angles.EXPLAIN_COLUMNS
    )
    assert result.index.equals(frame.index)
    plain = angles.compute_frame(frame)
    pandas.testing.assert_frame_equal(result[plain.columns], plain)
    for name in ("heading_margin", "pitch_margin"):
        assert result[name].dtype == numpy.float64
    for name in ("heading_double_differs", "pitch_double_differs"):
        assert result[name].dtype == bool
    for row, move in zip(result.itertuples(index=False), moves.tolist()):
        found = angles.explain(move[:3], move[3:])
        for key in ("heading", "pitch"):
            plane = found[key]
            margin = getattr(row, f"{key}_margin")
            if plane["offset"] is None:
                assert math.isnan(margin)
            else:
                exact = abs(Fraction(plane["offset"]))
                assert margin == float(exact)
                assert 0 <= margin <= 0.5
            assert getattr(row, f"{key}_double_differs") == plane["doubleDiffers"]
    assert result["heading_double_differs"].any() and result["pitch_double_differs"].any()
    assert not result["heading_double_differs"].all()


def test_compute_frame_explain_on_empty_frames_and_its_argument():
    frame = pandas.DataFrame({name: pandas.Series([], dtype=object) for name in angles.MOVE_COLUMNS})
    result = angles.compute_frame(frame, explain=True)
    assert len(result) == 0
    assert list(result.columns) == list(angles.MOVE_COLUMNS) + ["uX", "uY"] + list(
        angles.EXPLAIN_COLUMNS
    )
    assert [str(result[name].dtype) for name in angles.EXPLAIN_COLUMNS] == [
        "float64",
        "float64",
        "bool",
        "bool",
    ]
    with pytest.raises(TypeError):
        angles.compute_frame(frame, explain="yes")


def test_compute_frame_explain_through_dask_map_partitions(rng):
    import dask
    import dask.dataframe as dd

    moves = random_moves(rng, 200)
    frame = pandas.DataFrame(moves, columns=list(angles.MOVE_COLUMNS))
    parts = dd.from_pandas(frame, npartitions=3)
    with dask.config.set(scheduler="synchronous"):
        found = parts.map_partitions(angles.compute_frame, explain=True).compute()
    pandas.testing.assert_frame_equal(found, angles.compute_frame(frame, explain=True))
