#!/usr/bin/env python3
"""Random moves of every kind, each coordinate written in one of the
accepted syntaxes (decimal, a sign, 0x, $, %, &), one move a line: the
input of the packages' README programs, compared with angles-batch.

Four kinds in turn: differences within +-181, widened differences up to
+-2^20, moves between 32-bit extremes, and any 32-bit coordinates.

    random-moves-every-syntax.py FILE [COUNT]
"""

import random
import sys

random.seed(20261222)
EXTREMES = [-(2**31), -(2**31) + 1, -1, 0, 1, 2**31 - 2, 2**31 - 1]


def text(v):
    p = v & 0xFFFFFFFF
    return random.choice([str(v), f"0x{p:x}", f"${p:X}", f"%{p:b}", f"&{p:o}", f"{v:+d}"])


def main():
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    with open(sys.argv[1], "w", encoding="ascii") as out:
        for i in range(count):
            start = [random.randint(-(2**24), 2**24) for _ in range(3)]
            kind = i % 4
            if kind == 0:
                move = start + [s + random.randint(-181, 181) for s in start]
            elif kind == 1:
                move = start + [s + random.randint(-(2**20), 2**20) for s in start]
            elif kind == 2:
                move = [random.choice(EXTREMES) for _ in range(6)]
            else:
                move = [random.randint(-(2**31), 2**31 - 1) for _ in range(6)]
            out.write(" ".join(text(v) for v in move) + "\n")


if __name__ == "__main__":
    main()
