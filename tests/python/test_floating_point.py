"""No call of the package changes the calling thread's floating-point state:
the x87 control word and exception flags (numpy.longdouble runs on the x87)
and the MXCSR (every double operation) are what they were before, whatever
they were, also when the call raises. The library computes under its own x87
word; if a scope were missing or leaked, the interpreter's longdouble
arithmetic would run under the library's word afterwards."""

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

# Non-default states, every exception masked (the interpreter's own
# arithmetic must not trap), as (x87 control word, x87 flags, MXCSR):
STATES = {
    # 53-bit precision, rounding toward zero; every flag raised; MXCSR
    # rounding toward zero, flush to zero, denormals are zero, every flag.
    "chop, flags raised": (0x0E7F, 0x3F, 0xFFFF),
    # 24-bit precision, rounding up, no flag; MXCSR rounding down.
    "single, up, clear": (0x087F, 0x00, 0x3F80),
    # The library's own precision and rounding, but masked and one flag set.
    "extended, nearest, inexact": (0x037F, 0x20, 0x1FA0),
}


def _raises(function, *args):
    def call():
        with pytest.raises((TypeError, ValueError, OverflowError)):
            function(*args)

    return call


MOVES = numpy.array(
    [[0, 0, 0, 3, 4, 0], [1, 2, 3, -1, 2, 7], [0, 0, 0, 2**31 - 1, 5, -(2**31)]] * 50
)
MOVES32 = MOVES.astype(numpy.int32)
FRAME = pandas.DataFrame(MOVES, columns=list(angles.MOVE_COLUMNS))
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
    "compute_frame, empty": lambda: angles.compute_frame(FRAME.iloc[:0]),
    "compute_frame, refused": _raises(angles.compute_frame, FRAME.astype(float)),
    "compute_frame, nullable": lambda: angles.compute_frame(NULLABLE_FRAME),
    "compute_frame, NA": lambda: angles.compute_frame(NA_FRAME, explain=True),
}


@pytest.fixture
def restore_state():
    """Puts the interpreter's own state back after the test, whatever it did."""
    saved = probe.hardware_state()
    yield
    probe.set_hardware_state(*saved)


@pytest.mark.usefixtures("restore_state")
@pytest.mark.parametrize("state", list(STATES.values()), ids=list(STATES))
@pytest.mark.parametrize("call", list(CALLS.values()), ids=list(CALLS))
def test_calls_leave_the_state_as_it_was(state, call):
    probe.set_hardware_state(*state)
    assert probe.hardware_state() == state
    call()
    after = probe.hardware_state()
    assert tuple(map(hex, after)) == tuple(map(hex, state))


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
