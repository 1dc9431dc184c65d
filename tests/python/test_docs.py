"""The examples of docs/python.md, as a reader runs them: every fenced block
whose info string is ``python``. A block that starts with ``>>>`` is a
session: saved as a text file and run by ``python -m doctest``, which
compares every output the page shows. Any other is a script: saved as a file
and run by a fresh interpreter in a directory of its own, as ``python
script.py``, in its own session (a script that starts worker processes
leaves nothing behind when it is stopped); it must end, within a time limit,
with status 0 and nothing on standard output, and the CSV files it writes
are checked row by row. The shell blocks (installing the package, the sdist,
the Dask command lines) are left to the scripts that do those things.

The interpreter is this test's, the venv's of scripts/test-python.sh, so
``import angles`` in an example finds the package installed as the page
installs it."""

import csv
import os
import re
import signal
import subprocess
import sys

import numpy
import pandas
import pytest

import angles
from conftest import ROOT, random_moves

PAGE = ROOT / "docs" / "python.md"
# Seconds a script has to end: the Dask example starts a cluster of two
# worker processes and takes some seconds; one that hangs (its workers
# importing the script again and again) fails here.
PATIENCE = 120
# The moves a script reads (the Dask example's input, moves-*.csv with a
# header line), in files of this many moves.
INPUT_FILES = 2
INPUT_MOVES = 500


def fenced_blocks(text):
    """(line number of the opening fence, info string, body) of each fenced
    block of a markdown text; the fences are the page's own, at the start of
    a line."""
    blocks = []
    opening = None
    for number, line in enumerate(text.splitlines(), 1):
        if opening is None:
            if line.startswith("```"):
                opening, info, body = number, line[3:].strip(), []
        elif line.startswith("```"):
            blocks.append((opening, info, "".join(body)))
            opening = None
        else:
            body.append(line + "\n")
    assert opening is None, f"{PAGE}:{opening}: a fenced block is never closed"
    return blocks


def _examples():
    blocks = [block for block in fenced_blocks(PAGE.read_text(encoding="utf-8"))
              if block[1] == "python"]
    assert blocks, f"no python block in {PAGE}"
    sessions = [(line, body) for line, _, body in blocks if body.lstrip().startswith(">>>")]
    scripts = [(line, body) for line, _, body in blocks if not body.lstrip().startswith(">>>")]
    return sessions, scripts


SESSIONS, SCRIPTS = _examples()


def _run(arguments, where):
    """Runs arguments in where, in a session of its own; the whole session is
    killed if it has not ended within PATIENCE seconds."""
    process = subprocess.Popen(arguments, cwd=where, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               start_new_session=True)
    try:
        out, err = process.communicate(timeout=PATIENCE)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        out, err = process.communicate()
        pytest.fail(f"{arguments} did not end within {PATIENCE} s:\n"
                    + err.decode(errors="replace")[-3000:])
    finally:
        try:
            # Whatever it started and left running (a worker process).
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    return process.returncode, out.decode(errors="replace"), err.decode(errors="replace")


@pytest.mark.parametrize("line, body", SESSIONS, ids=[f"line {line}" for line, _ in SESSIONS])
def test_sessions_show_what_they_give(line, body, tmp_path):
    session = tmp_path / f"python-md-line-{line}.txt"
    session.write_text(body, encoding="utf-8")
    status, out, err = _run([sys.executable, "-m", "doctest", str(session)], tmp_path)
    assert (status, out, err) == (0, "", ""), f"{PAGE}:{line}:\n{out}{err}"


def _write_moves(where, rng):
    """moves-0.csv, moves-1.csv, ... in where, as the Dask example expects
    them; the moves, in order."""
    moves = random_moves(rng, INPUT_FILES * INPUT_MOVES)
    for number, part in enumerate(numpy.array_split(moves, INPUT_FILES)):
        pandas.DataFrame(part, columns=list(angles.MOVE_COLUMNS)).to_csv(
            where / f"moves-{number}.csv", index=False)
    return moves


def _check_angles_csv(paths, moves):
    """The files a script wrote from the moves: the moves' columns and
    their angles, uX and uY, each row as compute_many gives them; the
    files in the order of their numbers hold the moves in order."""
    assert paths, "the script wrote no angles-*.csv"
    rows = []
    for path in sorted(paths, key=lambda path: int(re.search(r"(\d+)\.csv$", path.name)[1])):
        with open(path, newline="", encoding="ascii") as file:
            lines = list(csv.reader(file))
        assert lines[0] == list(angles.MOVE_COLUMNS) + ["uX", "uY"], path.name
        rows.extend(lines[1:])
    expected = numpy.hstack([moves, angles.compute_many(moves)])
    assert [[int(field) for field in row] for row in rows] == expected.tolist()


# What each script may write, found by the name it gives in its text, with
# the check of what it wrote.
WRITTEN = {"angles-*.csv": _check_angles_csv}


@pytest.mark.parametrize("line, body", SCRIPTS, ids=[f"line {line}" for line, _ in SCRIPTS])
def test_scripts_run_to_the_end(line, body, tmp_path, rng):
    script = tmp_path / f"python_md_line_{line}.py"
    script.write_text(body, encoding="utf-8")
    moves = _write_moves(tmp_path, rng)
    status, out, err = _run([sys.executable, str(script)], tmp_path)
    assert status == 0, f"{PAGE}:{line}: status {status}:\n{err[-3000:]}"
    assert out == "", f"{PAGE}:{line}: wrote {out!r}"
    for pattern, check in WRITTEN.items():
        if pattern in body:
            check(list(tmp_path.glob(pattern)), moves)
