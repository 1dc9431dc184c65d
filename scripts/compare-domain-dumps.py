#!/usr/bin/env python3
"""Compares two domain dumps (tests/domain_dump) of builds with different units.

    compare-domain-dumps.py REFERENCE OTHER

Fails (status 1) on any difference in the control word, a pair's distance or
plane angle, the move count or the digest of all moves. The 80-bit degree
values before truncation may differ where the units' arctangents differ in
the last bit (the x87's FPATAN is not correctly rounded, the software model's
arctangent is): each such pair is listed with the distance between the two
values in units in the last place, and the run still passes.
"""
import sys


def read(path):
    with open(path, encoding="ascii") as f:
        lines = f.read().splitlines()
    if len(lines) < 3 or not lines[0].startswith("control word ") or not lines[-1].startswith("moves "):
        sys.exit(f"{path}: not a domain dump")
    pairs = {}
    for line in lines[1:-1]:
        d, c, distance, degrees, angle = line.split()
        pairs[(int(d), int(c))] = (int(distance), degrees, int(angle))
    return lines[0], pairs, lines[-1]


def ordinal(bits):
    """The 80-bit value as an integer that counts units in the last place."""
    sign_exponent, significand = bits.split(":")
    se, m = int(sign_exponent, 16), int(significand, 16)
    magnitude = ((se & 0x7FFF) << 64) | m
    return -magnitude if se & 0x8000 else magnitude


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    word_a, pairs_a, tail_a = read(sys.argv[1])
    word_b, pairs_b, tail_b = read(sys.argv[2])
    failures = []
    if word_a != word_b:
        failures.append(f"control word: {word_a!r} against {word_b!r}")
    if pairs_a.keys() != pairs_b.keys():
        failures.append("the dumps hold different pairs")
    degree_differences = []
    for key in sorted(pairs_a.keys() & pairs_b.keys()):
        (distance_a, degrees_a, angle_a), (distance_b, degrees_b, angle_b) = pairs_a[key], pairs_b[key]
        if distance_a != distance_b or angle_a != angle_b:
            failures.append(f"pair {key}: distance {distance_a} angle {angle_a} against "
                            f"distance {distance_b} angle {angle_b}")
        if degrees_a != degrees_b:
            degree_differences.append((key, degrees_a, degrees_b, ordinal(degrees_b) - ordinal(degrees_a)))
    if tail_a != tail_b:
        failures.append(f"all moves: {tail_a!r} against {tail_b!r}")

    print(f"{len(pairs_a)} pairs; {tail_a}")
    print(f"degree values that differ in their last bits: {len(degree_differences)}")
    for (d, c), a, b, ulps in degree_differences:
        print(f"  d={d} c={c}: {a} against {b} ({ulps:+d} ulp)")
    if failures:
        print(f"{len(failures)} differences in the results:")
        for failure in failures[:50]:
            print("  " + failure)
        return 1
    print("angles and digest identical")
    return 0


if __name__ == "__main__":
    sys.exit(main())
