#!/usr/bin/env python3
"""Random moves for the SQL extensions' tests, as CSV rows x1,y1,z1,x2,y2,z2
(LF-ended, no header), the same rows for a seed on every machine.

Four kinds in turn: differences within +-181 (the domain and the box around
it), widened differences up to +-2^20, moves between 32-bit extremes (+-2^31
and their neighbours, where differences pass 32 bits), and any 32-bit
coordinates.

    random_moves.py COUNT SEED > moves.csv
"""

import sys

import numpy

INT32_MIN = -(2**31)
INT32_MAX = 2**31 - 1


def random_moves(rng, count):
    kinds = numpy.arange(count) % 4
    start = rng.integers(-(2**24), 2**24, size=(count, 3))
    small = start + rng.integers(-181, 182, size=(count, 3))
    wide = start + rng.integers(-(2**20), 2**20 + 1, size=(count, 3))
    extremes = numpy.array([INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX])
    moves = numpy.empty((count, 6), dtype=numpy.int64)
    moves[kinds == 0] = numpy.hstack([start, small])[kinds == 0]
    moves[kinds == 1] = numpy.hstack([start, wide])[kinds == 1]
    moves[kinds == 2] = rng.choice(extremes, size=(count, 6))[kinds == 2]
    moves[kinds == 3] = rng.integers(INT32_MIN, INT32_MAX + 1, size=(count, 6))[kinds == 3]
    return moves


def main():
    count, seed = int(sys.argv[1]), int(sys.argv[2])
    moves = random_moves(numpy.random.default_rng(seed), count)
    out = sys.stdout
    for row in moves.tolist():
        out.write("%d,%d,%d,%d,%d,%d\n" % tuple(row))


if __name__ == "__main__":
    main()
