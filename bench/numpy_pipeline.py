#!/usr/bin/python3
"""The direction angles of a file of moves the way a numpy user would write
them, as a yardstick for angles-batch: numpy.loadtxt, the plain
double-precision arc cosine on unscaled differences, numpy.savetxt.

    numpy_pipeline.py INPUT [OUTPUT] [--compare REFERENCE]

INPUT holds lines of six integers x1 y1 z1 x2 y2 z2; OUTPUT (default
/dev/null) gets one line per move in angles-batch's format, CR LF included.
Prints the lines per second of the whole pipeline (read, compute, write);
with --compare, also how many lines differ from REFERENCE (angles-batch's
output for the same INPUT).

The program itself scales the differences by 256, takes truncated integer
square roots for the plane lengths and the arc cosine in extended precision;
the double formula here does none of that, so some truncated degrees come
out one apart (near 1 % of random in-domain moves).
"""

import sys
import time

import numpy as np


def plane_angle(side, z):
    """Whole degrees 0..360 from +z, mirrored for a negative side; 0 for no move."""
    length = np.hypot(side, z)
    moved = length != 0
    ratio = np.divide(z, length, out=np.zeros(len(z)), where=moved)
    angle = np.trunc(np.degrees(np.arccos(ratio))).astype(np.int64)
    angle[~moved] = 0
    return np.where(side < 0, 360 - angle, angle)


def direction_angles(moves):
    dx = (moves[:, 3] - moves[:, 0]).astype(np.float64)
    dy = (moves[:, 4] - moves[:, 1]).astype(np.float64)
    dz = (moves[:, 5] - moves[:, 2]).astype(np.float64)
    u_y = plane_angle(dx, dz)
    u_x = plane_angle(dy, dz)
    # The fold for a heading of 180 or more, then the two special cases.
    folded = u_y >= 180
    u_x = np.where(folded, np.where(u_x > 180, u_x % 90 + 180, u_x % 90), u_x)
    u_x = np.where((u_x == 180) & (u_y == 270), 225,
                   np.where((u_x == 90) & (u_y == 90), 45, u_x))
    return u_x, u_y


def main(argv):
    args = argv[1:]
    reference = None
    if "--compare" in args:
        at = args.index("--compare")
        if at + 1 >= len(args):
            print(__doc__, file=sys.stderr)
            return 2
        reference = args[at + 1]
        del args[at:at + 2]
    if not 1 <= len(args) <= 2:
        print(__doc__, file=sys.stderr)
        return 2
    source = args[0]
    target = args[1] if len(args) == 2 else "/dev/null"

    start = time.perf_counter()
    moves = np.loadtxt(source, dtype=np.int64, ndmin=2)
    read = time.perf_counter()
    u_x, u_y = direction_angles(moves)
    computed = time.perf_counter()
    rows = np.column_stack((moves, u_x, u_y))
    with open(target, "wb") as out:
        np.savetxt(out, rows, fmt="[%d,%d,%d] => [%d,%d,%d]: uX=%d uY=%d",
                   newline="\r\n")
    written = time.perf_counter()
    seconds = written - start
    lines = len(moves)
    print(f"numpy pipeline: {lines} lines in {seconds:.3f} s: "
          f"{lines / max(seconds, 1e-9):.0f} lines/s (loadtxt {read - start:.3f} s, "
          f"angles {computed - read:.3f} s, savetxt {written - computed:.3f} s)")

    if reference is not None:
        with open(target, "rb") as mine, open(reference, "rb") as theirs:
            ours = mine.read().split(b"\r\n")
            expected = theirs.read().split(b"\r\n")
        if len(ours) != len(expected):
            print(f"{len(ours) - 1} lines here, {len(expected) - 1} in {reference}")
            return 1
        differ = sum(a != b for a, b in zip(ours, expected))
        print(f"lines that differ from {reference}: {differ} of {lines} "
              f"({100.0 * differ / max(lines, 1):.2f} %)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
