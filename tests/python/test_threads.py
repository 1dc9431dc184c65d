"""compute_many on several threads, and every function called from many
Python threads at once: the same results as one thread alone."""

import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import numpy
import pytest

import angles
from conftest import random_moves


@pytest.mark.parametrize("count", [0, 1, 2, 7, 8, 9, 100_003])
def test_thread_counts_give_the_same_angles(rng, count):
    moves = random_moves(rng, count)
    alone = angles.compute_many(moves, threads=1)
    for threads in (3, 8, 256):
        assert numpy.array_equal(angles.compute_many(moves, threads=threads), alone), threads


def test_many_python_threads_at_once(rng):
    moves = random_moves(rng, 40_000)
    chunks = numpy.array_split(moves, 16)
    expected_many = [angles.compute_many(chunk) for chunk in chunks]
    singles = moves[:400].tolist()
    expected_single = [angles.compute_angles(m[:3], m[3:]) for m in singles]
    expected_lines = [angles.result_line(m[:3], m[3:]) for m in singles]

    def work(index):
        many = angles.compute_many(chunks[index], threads=1 + index % 3)
        single = [angles.compute_angles(m[:3], m[3:]) for m in singles]
        lines = [angles.result_line(m[:3], m[3:]) for m in singles]
        return many, single, lines

    with ThreadPoolExecutor(max_workers=8) as pool:
        results = list(pool.map(work, range(len(chunks))))
    for index, (many, single, lines) in enumerate(results):
        assert numpy.array_equal(many, expected_many[index]), index
        assert single == expected_single, index
        assert lines == expected_lines, index


def _steps_elsewhere_during(call):
    """How many steps the main thread takes while another thread is inside
    call(). The interpreter hands the GIL over only when a thread lets it go
    (the switch interval is far longer than the call), so the count is 0
    unless call releases the GIL."""
    counter = [0]
    done = threading.Event()
    during = []

    def run():
        before = counter[0]
        call()
        during.append(counter[0] - before)
        done.set()

    interval = sys.getswitchinterval()
    sys.setswitchinterval(2.0)
    try:
        worker = threading.Thread(target=run)
        worker.start()
        while not done.is_set():
            counter[0] += 1
            time.sleep(0)  # lets the GIL go, for the worker's return
        worker.join()
    finally:
        sys.setswitchinterval(interval)
    return during[0]


def test_compute_many_releases_the_gil(rng, probe):
    moves = random_moves(rng, 400_000)
    moves = numpy.ascontiguousarray(numpy.tile(moves[::4], (20, 1)), dtype=numpy.int32)
    # The harness itself: a call that keeps the GIL lets nothing run.
    assert _steps_elsewhere_during(lambda: probe.fnv1a(moves.ravel(), 0)) == 0
    assert _steps_elsewhere_during(lambda: angles.compute_many(moves)) > 0
