"""compute_many over every move of the domain against the digest that the
library's own domain dump (tests/domain_dump.cpp) writes as its last line and
tests/data/domain_dump.sha256 commits: the moves (0, 0, 0) => (a, b, c) for
every c with |c| <= 181 and every a, b with a^2 + c^2 <= 32767 and
b^2 + c^2 <= 32767, in the order c, a, b, and the FNV-1a digest of uX, uY of
each in turn. Here the moves are enumerated by numpy, computed through the
package on two threads, and the line is written again from the results."""

import math

import numpy

import angles
from conftest import ROOT

MAX_SQUARE = 32767
MAX_DIFFERENCE = 181
FNV_OFFSET = 0xCBF29CE484222325


def committed_tail():
    """The dump's last line as the digests file commits it."""
    for line in (ROOT / "tests" / "data" / "domain_dump.sha256").read_text().splitlines():
        if line.startswith("tail "):
            return line[len("tail "):]
    raise AssertionError("tests/data/domain_dump.sha256 commits no tail line")


def reach(c):
    """The largest |d| with d^2 + c^2 within the domain."""
    return math.isqrt(MAX_SQUARE - c * c)


def moves_of_plane(c):
    """The domain's moves with z difference c, a before b, as the dump
    takes them."""
    r = reach(c)
    side = numpy.arange(-r, r + 1, dtype=numpy.int32)
    a, b = numpy.meshgrid(side, side, indexing="ij")
    moves = numpy.zeros((a.size, 6), dtype=numpy.int32)
    moves[:, 3] = a.ravel()
    moves[:, 4] = b.ravel()
    moves[:, 5] = c
    return moves


def test_the_whole_domain_gives_the_committed_digest():
    digest = FNV_OFFSET
    count = 0
    for c in range(-MAX_DIFFERENCE, MAX_DIFFERENCE + 1):
        moves = moves_of_plane(c)
        found = angles.compute_many(moves, threads=2)
        digest = angles._angles._fnv1a(found.ravel(), digest)
        count += len(moves)
    assert f"moves {count} digest {digest:016X}" == committed_tail()
