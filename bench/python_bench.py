#!/usr/bin/python3
"""How fast the Python package computes, beside numpy's double formula.

    python_bench.py [--moves N] [--wide-moves W] [--repeat R] [--calls C]

Run it pinned (``taskset -c 0-3 python_bench.py``): the one-core figures run
on the first core the process may use, the threads figures on the first four
(fewer when fewer are allowed). Needs the package installed (or on
PYTHONPATH), numpy, and the tests' probe module angles_probe
(tests/python/probe, which scripts/test-python.sh builds into
build/python-probe; ANGLES_PYTHON_PROBE_DIR names another place);
bench/numpy_pipeline.py beside it gives the double formula
(degrees(arccos(c / hypot(d, c))) for both planes, truncation, the mirror,
the fold and the special cases).

Measures, as the best of R runs after a warming one:
  compute_many on N random in-domain moves (an int32 array in memory), moves/s;
  compute_many on W moves with every coordinate uniform over 32 bits, moves/s;
  the double formula on the same array, moves/s, and how many rows differ;
  compute_many with threads=4 against threads=1;
  a call of compute_angles, and one of compute_many on an array of one move,
  against a call of a function that takes six integers and does nothing
  (angles_probe.noop6, an extension call made as the package's are), ns per
  call.
and prints each beside its goal: at least 200 M in-domain moves/s, at least
60 M random 32-bit moves/s, at least 4x the formula, threads=4 at least 3.6x
threads=1, compute_angles within 2x of the empty call (compute_many of one
move: no goal, its figure is the fixed cost of a call).
"""

import argparse
import os
import sys
import time
import timeit
from pathlib import Path

import numpy

import angles

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from numpy_pipeline import direction_angles  # noqa: E402  (the formula, shared)


def load_probe():
    """angles_probe, the tests' module that holds the empty call."""
    where = Path(os.environ.get("ANGLES_PYTHON_PROBE_DIR", HERE.parent / "build" / "python-probe"))
    sys.path.insert(0, str(where))
    try:
        import angles_probe  # noqa: PLC0415  (found only once the path is set)
    except ImportError as error:
        sys.exit(f"python_bench.py: no angles_probe in {where} ({error}); "
                 "scripts/test-python.sh builds it")
    return angles_probe

MAX_SQUARE = 32767
MAX_COORDINATE = 8388607


def in_domain_moves(rng, count):
    """count random moves of the domain: both planes' unscaled squared
    lengths within 32767, every coordinate within 23 bits."""
    moves = numpy.empty((0, 6), dtype=numpy.int32)
    while len(moves) < count:
        d = rng.integers(-181, 182, size=(2 * count, 3))
        inside = (d[:, 0] ** 2 + d[:, 2] ** 2 <= MAX_SQUARE) & (d[:, 1] ** 2 + d[:, 2] ** 2 <= MAX_SQUARE)
        d = d[inside]
        start = rng.integers(-MAX_COORDINATE + 181, MAX_COORDINATE - 181, size=d.shape)
        moves = numpy.vstack([moves, numpy.hstack([start, start + d]).astype(numpy.int32)])
    return numpy.ascontiguousarray(moves[:count])


def best_seconds(function, repeat):
    """The shortest of repeat timed runs, after one that warms caches and
    the engine's table."""
    function()
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        function()
        best = min(best, time.perf_counter() - start)
    return best


def per_call_ns(statement, setup_globals, calls, repeat):
    timer = timeit.Timer(statement, globals=setup_globals)
    timer.timeit(calls // 10)
    return min(timer.repeat(repeat, calls)) / calls * 1e9


def verdict(met):
    return "met" if met else "MISSED"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--moves", type=int, default=10_000_000)
    parser.add_argument("--wide-moves", type=int, default=1_000_000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--calls", type=int, default=1_000_000)
    options = parser.parse_args(argv[1:])

    probe = load_probe()
    cores = sorted(os.sched_getaffinity(0))
    rng = numpy.random.default_rng(2026)
    moves = in_domain_moves(rng, options.moves)
    n = len(moves)
    wide = rng.integers(-(2**31), 2**31, size=(options.wide_moves, 6)).astype(numpy.int32)
    print(f"angles {angles.__version__}, numpy {numpy.__version__}, {n} in-domain moves, "
          f"cores allowed {cores}")

    os.sched_setaffinity(0, {cores[0]})
    many = best_seconds(lambda: angles.compute_many(moves), options.repeat)
    wide_many = best_seconds(lambda: angles.compute_many(wide), options.repeat)
    formula = best_seconds(lambda: direction_angles(moves), options.repeat)
    ux, uy = direction_angles(moves)
    found = angles.compute_many(moves)
    differ = int(numpy.count_nonzero((found[:, 0] != ux) | (found[:, 1] != uy)))
    noop = per_call_ns("noop(0, 0, 0, 1, 1, 1)", {"noop": probe.noop6},
                       options.calls, options.repeat)
    single = per_call_ns("compute(start, end)",
                         {"compute": angles.compute_angles, "start": (0, 0, 0), "end": (1, 1, 1)},
                         options.calls, options.repeat)
    one_move = per_call_ns("many(move)", {"many": angles.compute_many, "move": moves[:1]},
                           options.calls, options.repeat)

    four = cores[:4]
    os.sched_setaffinity(0, set(four))
    one_thread = best_seconds(lambda: angles.compute_many(moves, threads=1), options.repeat)
    four_threads = best_seconds(lambda: angles.compute_many(moves, threads=4), options.repeat)
    os.sched_setaffinity(0, set(cores))

    rate = n / many
    wide_rate = len(wide) / wide_many
    ratio = formula / many
    speedup = one_thread / four_threads
    overhead = single / noop
    print(f"compute_many, one core:        {rate / 1e6:8.1f} M moves/s ({many:.3f} s)"
          f"   goal >= 200 M: {verdict(rate >= 200e6)}")
    print(f"compute_many, random 32-bit moves, one core: {wide_rate / 1e6:.2f} M moves/s "
          f"({wide_many:.3f} s for {len(wide)})   goal >= 60 M: {verdict(wide_rate >= 60e6)}")
    print(f"numpy double formula, one core: {n / formula / 1e6:7.1f} M moves/s ({formula:.3f} s),"
          f" {differ} rows differ ({100.0 * differ / n:.2f} %)")
    print(f"compute_many against it:        {ratio:7.1f}x   goal >= 4x: {verdict(ratio >= 4)}")
    print(f"threads=4 against threads=1 on {len(four)} cores: {speedup:.2f}x "
          f"({one_thread:.3f} s, {four_threads:.3f} s)   goal >= 3.6x: "
          f"{verdict(speedup >= 3.6 and len(four) == 4)}")
    print(f"compute_angles call:            {single:7.0f} ns; empty call {noop:.0f} ns: "
          f"{overhead:.2f}x   goal <= 2x: {verdict(overhead <= 2)}")
    print(f"compute_many call, one move:    {one_move:7.0f} ns; empty call {noop:.0f} ns: "
          f"{one_move / noop:.2f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
