"""compute_many on several threads, and every function called from many
Python threads at once: the same results as one thread alone."""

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
