"""No call of the package changes the calling thread's floating-point state,
and none depends on it: the x87 control word and status word
(numpy.longdouble runs on the x87) and the MXCSR (every double operation) are
what they were before, whatever they were, also when the call raises; the
call gives what it gives under the default state, whatever the rounding,
precision and flags; and it does not trap, whatever exceptions are unmasked.
The library computes under its own x87 word and its own double rounding; if
a scope were missing or leaked, the interpreter's longdouble arithmetic would
run under the library's word afterwards.

(The JavaScript package has no such state to keep: WebAssembly rounds every
operation to nearest and has neither flags nor traps.)"""

import functools
import platform

import numpy
import pandas
import pytest

import angles
from conftest import load_probe

# The tests' probe module (tests/python/probe), which reads and loads the
# state by the instructions themselves.
probe = load_probe()

pytestmark = pytest.mark.skipif(
    not hasattr(probe, "hardware_state"),
    reason=f"the state probe exists for x86 only, not {platform.machine()}",
)

# x87 control words are 0x0040 | precision << 8 | rounding << 10 | the masks
# (bits 0..5); the MXCSR holds its flags in bits 0..5, denormals-are-zero in
# 6, the masks in 7..12, the rounding in 13..14 and flush-to-zero in 15.

# Non-default states, every exception masked (the interpreter's own
# arithmetic may run under them), as (x87 control word, x87 flags, MXCSR):
STATES = {
    # 53-bit precision, rounding toward zero; every flag raised; MXCSR
    # rounding toward zero, flush to zero, denormals are zero, every flag.
    "chop, flags raised": (0x0E7F, 0x3F, 0xFFFF),
    # 24-bit precision, rounding up, no flag; MXCSR rounding down.
    "single, up, clear": (0x087F, 0x00, 0x3F80),
    # The library's own precision and rounding, but masked and one flag set.
    "extended, nearest, inexact": (0x037F, 0x20, 0x1FA0),
    # Each x87 rounding and precision, and each MXCSR rounding, alone.
    "x87 down": (0x077F, 0x00, 0x1F80),
    "x87 up": (0x0B7F, 0x00, 0x1F80),
    "x87 toward zero": (0x0F7F, 0x00, 0x1F80),
    "x87 24 bits": (0x007F, 0x00, 0x1F80),
    "x87 53 bits": (0x027F, 0x00, 0x1F80),
    "MXCSR down": (0x037F, 0x00, 0x3F80),
    "MXCSR up": (0x037F, 0x00, 0x5F80),
    "MXCSR toward zero": (0x037F, 0x00, 0x7F80),
    "MXCSR flush to zero, denormals are zero": (0x037F, 0x00, 0x9FC0),
}

# States that unmask exceptions, with and without their flags raised: only
# for the call itself (probe.call_in_state), as the interpreter's own
# arithmetic would trap under them.
UNMASKED_STATES = {
    "x87 precision unmasked": (0x035F, 0x00, 0x1F80),
    "SSE precision unmasked": (0x037F, 0x00, 0x0F80),
    "every exception unmasked": (0x0340, 0x00, 0x0000),
    "x87 inexact raised, unmasked": (0x035F, 0x20, 0x1F80),
    "SSE inexact raised, unmasked": (0x037F, 0x00, 0x0FA0),
    "every flag raised, every exception unmasked": (0x0340, 0x3F, 0x003F),
}


def _raises(function, *args):
    """A call that must raise: it gives the exception's type and message.
    No pytest machinery, as the call may run under an unmasked state."""

    def call():
        try:
            function(*args)
        except (TypeError, ValueError, OverflowError) as error:
            return type(error).__name__, str(error)
        raise AssertionError(f"{function.__name__}{args!r} did not raise")

    return call


MOVES = numpy.array(
    [[0, 0, 0, 3, 4, 0], [1, 2, 3, -1, 2, 7], [0, 0, 0, 2**31 - 1, 5, -(2**31)]] * 50
)
MOVES32 = MOVES.astype(numpy.int32)
FRAME = pandas.DataFrame(MOVES, columns=list(angles.MOVE_COLUMNS))
# The moves of the explanations: 0 0 0 1 1 1 is one whose double formula
# gives another digit when rounded toward zero or down (44, not 45).
EXPLAINED_FRAME = pandas.DataFrame(
    [[0, 0, 0, 1, 1, 1], [0, 0, 0, 0, 0, 0], [0, 0, 0, -1, 0, 52], [0, 0, 0, 1351, 0, 780]],
    columns=list(angles.MOVE_COLUMNS),
)
NULLABLE_FRAME = FRAME.astype({"x1": "Int64", "y2": "UInt32"})
NA_FRAME = NULLABLE_FRAME.astype({"y1": "Int32"})
NA_FRAME.iloc[5, 1] = pandas.NA
MASKED = numpy.ma.masked_array(MOVES, mask=numpy.zeros(MOVES.shape, dtype=bool))
MASKED_OUT = numpy.ma.masked_array(MOVES, mask=MOVES == 3)


# Every function of the package, succeeding and failing.
CALLS = {
    "compute_angles": lambda: angles.compute_angles((0, 0, 0), (1, 1, 1)),
    "compute_angles, 32-bit": lambda: angles.compute_angles((-(2**31), 0, 7), (2**31 - 1, 3, -5)),
    "compute_angles, refused": _raises(angles.compute_angles, (0, 0, 2**31), (0, 0, 0)),
    "result_line": lambda: angles.result_line((0, 0, 0), (3, 4, 0)),
    "result_line, refused": _raises(angles.result_line, (0, 0, 0.5), (0, 0, 0)),
    "explain": lambda: angles.explain((0, 0, 0), (1, 1, 1)),
    "explain, 32-bit": lambda: angles.explain((-(2**31), 2**31 - 1, 0), (2**31 - 1, -(2**31), 9)),
    "explain, no move": lambda: angles.explain((5, 5, 5), (5, 5, 5)),
    "explain, refused": _raises(angles.explain, (0, 0, 0), (0, 0)),
    "compute_many": lambda: angles.compute_many(MOVES),
    "compute_many, int32": lambda: angles.compute_many(MOVES32),
    "compute_many, list": lambda: angles.compute_many(MOVES.tolist()),
    "compute_many, 3 threads": lambda: angles.compute_many(MOVES, threads=3),
    "compute_many, refused": _raises(angles.compute_many, [[0, 0, 0, 0, 0, 2**40]]),
    "compute_many, masked array": lambda: angles.compute_many(MASKED),
    "compute_many, masked value": _raises(angles.compute_many, MASKED_OUT),
    "compute_many, frame": lambda: angles.compute_many(FRAME),
    "compute_many, nullable frame": lambda: angles.compute_many(NULLABLE_FRAME),
    "compute_many, NA": _raises(angles.compute_many, NA_FRAME),
    "parse_coordinate": lambda: angles.parse_coordinate("$FFFFFFFF"),
    "parse_coordinate, refused": _raises(angles.parse_coordinate, "1.5"),
    "compute_frame": lambda: angles.compute_frame(FRAME),
    "compute_frame, explained": lambda: angles.compute_frame(EXPLAINED_FRAME, explain=True),
    "compute_frame, empty": lambda: angles.compute_frame(FRAME.iloc[:0]),
    "compute_frame, refused": _raises(angles.compute_frame, FRAME.astype(float)),
    "compute_frame, nullable": lambda: angles.compute_frame(NULLABLE_FRAME),
    "compute_frame, NA": lambda: angles.compute_frame(NA_FRAME, explain=True),
}


@functools.lru_cache(maxsize=None)
def _default_result(name):
    """What call `name` gives under the interpreter's own state (the
    default: round to nearest, every exception masked, no flag)."""
    return CALLS[name]()


def _same(got, expected):
    if isinstance(expected, pandas.DataFrame):
        return isinstance(got, pandas.DataFrame) and got.equals(expected)
    if isinstance(expected, numpy.ndarray):
        return (
            isinstance(got, numpy.ndarray)
            and got.dtype == expected.dtype
            and numpy.array_equal(got, expected)
        )
    return type(got) is type(expected) and got == expected


@pytest.fixture
def restore_state():
    """Puts the interpreter's own state back after the test, whatever it did."""
    saved = probe.hardware_state()
    yield
    probe.set_hardware_state(*saved)


@pytest.mark.usefixtures("restore_state")
@pytest.mark.parametrize("state", list(STATES.values()), ids=list(STATES))
@pytest.mark.parametrize("name", list(CALLS))
def test_calls_leave_the_state_as_it_was(state, name):
    expected = _default_result(name)
    probe.set_hardware_state(*state)
    assert probe.hardware_state() == state
    before = probe.whole_state()
    got = CALLS[name]()
    after = probe.whole_state()
    probe.set_hardware_state(0x037F, 0x00, 0x1F80)
    assert tuple(map(hex, after)) == tuple(map(hex, before))
    assert _same(got, expected)


@pytest.mark.parametrize("state", list(UNMASKED_STATES.values()), ids=list(UNMASKED_STATES))
@pytest.mark.parametrize("name", list(CALLS))
def test_calls_do_not_trap_whatever_is_unmasked(state, name):
    """A trap would end the interpreter (SIGFPE): pytest's fault handler
    then names the call and the state."""
    expected = _default_result(name)
    before, after, got = probe.call_in_state(*state, CALLS[name])
    assert (before[0], before[1] & 0x3F, before[2]) == state
    assert tuple(map(hex, after)) == tuple(map(hex, before))
    assert _same(got, expected)


def _longdouble_third():
    """1/3 in numpy's long double, whose last bits show the x87's precision
    and rounding."""
    return numpy.longdouble(1) / numpy.longdouble(3)


@pytest.mark.usefixtures("restore_state")
def test_longdouble_arithmetic_keeps_the_callers_word():
    if numpy.finfo(numpy.longdouble).nmant != 63:
        pytest.skip("numpy's long double is not the x87's 80-bit format here")
    default = _longdouble_third()
    probe.set_hardware_state(0x0E7F, 0x00, 0x1F80)  # 53 bits, toward zero
    chopped = _longdouble_third()
    assert chopped != default  # the word is the one longdouble runs under
    for call in CALLS.values():
        call()
        assert _longdouble_third() == chopped
