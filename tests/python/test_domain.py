"""compute_many across the domain, by a sample, against the native
angles-batch: for every z difference c with |c| <= 181, the moves at the
corners and edges of its plane (a, b = 0 or +-r, where r is the largest
difference with r^2 + c^2 <= 32767) and a few inside, each from a random
start. The whole domain is the C++ suite's to sweep (its domain dump, whose
digest tests/data/domain_dump.sha256 commits); here the package has to reach
the same engine for every plane."""

import math
import subprocess

import numpy

import angles

MAX_SQUARE = 32767
MAX_DIFFERENCE = 181
INSIDE_PER_PLANE = 6


def reach(c):
    """The largest |d| with d^2 + c^2 within the domain."""
    return math.isqrt(MAX_SQUARE - c * c)


def sample_moves(rng):
    """The sample, as an int32 array of shape (n, 6)."""
    rows = []
    for c in range(-MAX_DIFFERENCE, MAX_DIFFERENCE + 1):
        r = reach(c)
        edges = [(a, b) for a in (-r, 0, r) for b in (-r, 0, r)]
        inside = rng.integers(-r, r + 1, size=(INSIDE_PER_PLANE, 2)).tolist()
        for a, b in edges + [tuple(x) for x in inside]:
            start = rng.integers(-(2**22), 2**22, size=3)
            rows.append([*start, start[0] + a, start[1] + b, start[2] + c])
    return numpy.array(rows, dtype=numpy.int32)


def batch_lines(program, moves):
    """angles-batch's lines for the moves, one input line each."""
    text = "".join(" ".join(map(str, move)) + "\n" for move in moves.tolist())
    run = subprocess.run([str(program)], input=text.encode(), capture_output=True, check=True)
    assert run.stderr == b""
    return run.stdout.decode().split("\r\n")[:-1]


def test_every_plane_of_the_domain_against_angles_batch(batch_program, rng):
    moves = sample_moves(rng)
    expected = batch_lines(batch_program, moves)
    assert len(expected) == len(moves)
    found = angles.compute_many(moves, threads=2)
    for move, (ux, uy), line in zip(moves.tolist(), found.tolist(), expected):
        start, end = move[:3], move[3:]
        assert line == "[{},{},{}] => [{},{},{}]: uX={} uY={}".format(*start, *end, ux, uy)
    # The single-move path, for every plane too.
    for move, line in zip(moves.tolist()[::7], expected[::7]):
        assert angles.result_line(move[:3], move[3:]) == line
