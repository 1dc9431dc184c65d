"""compute_many on several threads, and every function called from many
Python threads at once: the same results as one thread alone."""

import subprocess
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


# Run in a process of its own, whose address space is then limited to what
# it uses plus `margin` bytes: too little for a thread's stack (the default
# size, RLIMIT_STACK's) when margin is half a stack, enough for two when it
# is two and a half. compute_many must then run on the threads it can start,
# the calling one at least, and give the same angles; an array it has no
# memory for is a MemoryError.
_LIMITED = r"""
import re, resource, sys, threading
import numpy
import angles

stack = resource.getrlimit(resource.RLIMIT_STACK)[0]
if stack == resource.RLIM_INFINITY:
    print("skip: no stack limit, so no default thread stack size to reckon with")
    sys.exit(0)
margin = int(float(sys.argv[1]) * stack)
rng = numpy.random.default_rng(20261222)
moves = rng.integers(-(2**31), 2**31, size=(30_000, 6))
moves[::2] = rng.integers(-181, 182, size=moves[::2].shape)
forms = [moves, moves.astype(numpy.int32)]
expected = angles.compute_many(moves)
huge = numpy.broadcast_to(moves[:1], (10**9, 6))

def thread_starts():
    try:
        thread = threading.Thread(target=lambda: None)
        thread.start()
    except RuntimeError:
        return False
    thread.join()
    return True

status = open("/proc/self/status").read()
used = int(re.search(r"VmSize:\s+(\d+) kB", status).group(1)) * 1024
resource.setrlimit(resource.RLIMIT_AS, (used + margin, resource.RLIM_INFINITY))
starts = thread_starts()
for form in forms:
    for threads in (2, 3, 8, 256):
        found = angles.compute_many(form, threads=threads)
        assert numpy.array_equal(found, expected), (form.dtype, threads)
try:
    angles.compute_many(huge, threads=4)
except MemoryError:
    pass
else:
    raise AssertionError("no MemoryError for 10^9 moves")
print("thread starts" if starts else "no thread starts")
"""


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="reads /proc/self/status")
@pytest.mark.parametrize("stacks, starts", [(0.5, False), (2.5, True)])
def test_threads_that_cannot_start_leave_the_work_to_the_others(stacks, starts):
    done = subprocess.run(
        [sys.executable, "-c", _LIMITED, str(stacks)],
        capture_output=True,
        text=True,
        timeout=300,
    )
    assert done.returncode == 0, done.stderr
    if done.stdout.startswith("skip:"):
        pytest.skip(done.stdout.strip())
    # The limit is the one meant: no Python thread starts under the smaller.
    assert done.stdout.strip() == ("thread starts" if starts else "no thread starts")
