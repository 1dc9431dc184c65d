"""Signals during a long compute_many: their handlers run while the call
goes on (between its slices of moves), Ctrl-C stops it with the
KeyboardInterrupt and no result, and the call after it is as any other.

The moves are 10^8 copies of one move outside the engine's table, each
computed in full (some 250 ns): a call of half a minute on one thread, of
several seconds on four, which needs no more memory than its result's pages
written so far (the input is one row broadcast). The bounds below are
generous by far: a call that ran to its end before the KeyboardInterrupt
came would take ten times as long."""

import os
import signal
import threading
import time
from pathlib import Path

import numpy
import pytest

import angles

MOVE = [0, 0, 0, 100_000, 7_000_000, -3_000_000]
COUNT = 10**8
BOUND = 2.0  # seconds from the signal to the exception


def _long_moves(count=COUNT):
    return numpy.broadcast_to(numpy.array(MOVE, dtype=numpy.int32), (count, 6))


class _Sender:
    """A thread that sends a signal to this process after delay seconds
    (unless the with block has ended), notes the moment in sent, and lives
    on until the block ends."""

    def __init__(self, delay, number):
        self.sent = []
        self._done = threading.Event()
        self._thread = threading.Thread(target=self._run, args=(delay, number))

    def _run(self, delay, number):
        if not self._done.wait(delay):
            self.sent.append(time.monotonic())
            os.kill(os.getpid(), number)
            self._done.wait()

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exception):
        self._done.set()
        self._thread.join()


@pytest.fixture
def handlers():
    """Gives SIGINT Python's default handler (KeyboardInterrupt) for the
    test, and puts back the handlers of SIGINT and SIGUSR1 after it."""
    saved = {number: signal.getsignal(number) for number in (signal.SIGINT, signal.SIGUSR1)}
    signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    for number, handler in saved.items():
        signal.signal(number, handler)


@pytest.mark.usefixtures("handlers")
@pytest.mark.parametrize("threads", [1, 4])
@pytest.mark.parametrize("delay", [0.05, 0.5], ids=["early", "later"])
def test_ctrl_c_stops_a_long_call(threads, delay):
    moves = _long_moves()
    with _Sender(delay, signal.SIGINT) as sender:
        with pytest.raises(KeyboardInterrupt):
            angles.compute_many(moves, threads=threads)
        arrived = time.monotonic()
    assert sender.sent, "the call ended before the signal was sent"
    assert arrived - sender.sent[0] < BOUND
    # Nothing is left of the stopped call.
    expected = angles.compute_angles(MOVE[:3], MOVE[3:])
    assert angles.compute_many(moves[:10_000], threads=threads).tolist() == [list(expected)] * 10_000


class _FromHandler(Exception):
    """Raised by the test's own handler."""


@pytest.mark.usefixtures("handlers")
def test_a_handlers_own_exception_propagates():
    def handler(number, frame):
        raise _FromHandler(number)

    signal.signal(signal.SIGUSR1, handler)
    with _Sender(0.05, signal.SIGUSR1) as sender:
        with pytest.raises(_FromHandler):
            angles.compute_many(_long_moves(), threads=2)
        arrived = time.monotonic()
    assert sender.sent and arrived - sender.sent[0] < BOUND


def _os_threads():
    return len(os.listdir("/proc/self/task"))


@pytest.mark.skipif(not Path("/proc/self/task").is_dir(), reason="needs /proc/self/task")
@pytest.mark.usefixtures("handlers")
def test_a_handler_that_returns_runs_during_the_call():
    # The handler counts the process's threads: while the call goes on, its
    # three workers are among them; once it has returned, they are not.
    counted = []
    signal.signal(signal.SIGUSR1, lambda number, frame: counted.append(_os_threads()))
    count = 10**7
    with _Sender(0.05, signal.SIGUSR1) as sender:
        before = _os_threads()  # the sender's thread among them
        found = angles.compute_many(_long_moves(count), threads=4)
    assert sender.sent and counted == [before + 3]
    expected = angles.compute_angles(MOVE[:3], MOVE[3:])
    assert found.shape == (count, 2)
    assert bool((found == numpy.array(expected, dtype=numpy.int32)).all())
