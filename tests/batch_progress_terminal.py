#!/usr/bin/python3
"""angles-batch's status line on a real terminal: standard error on a
pseudo-terminal shows it for a file and erases it at the end; a pipe, a
file or an input of unknown size never gets it unless --progress asks;
standard output is the same bytes in every case.

    batch_progress_terminal.py ANGLES_BATCH
"""

import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import tty

PROGRAM = sys.argv[1]
failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, file=sys.stderr)


def run(arguments, stderr_on_terminal, stdin=subprocess.DEVNULL, stdout_on_terminal=False):
    """Standard output, standard error and the status of one run."""
    if not stderr_on_terminal:
        done = subprocess.run([PROGRAM, *arguments], stdin=stdin, capture_output=True)
        return done.stdout, done.stderr, done.returncode
    master, slave = pty.openpty()
    tty.setraw(slave)  # the bytes as written: no LF made CR LF
    with tempfile.TemporaryFile() as out:
        process = subprocess.Popen([PROGRAM, *arguments], stdin=stdin,
                                   stdout=slave if stdout_on_terminal else out, stderr=slave)
        os.close(slave)
        err = b""
        while True:
            ready, _, _ = select.select([master], [], [], 10)
            if not ready:
                break
            try:
                got = os.read(master, 65536)
            except OSError:  # the other end has closed
                break
            if not got:
                break
            err += got
        os.close(master)
        status = process.wait()
        out.seek(0)
        return out.read(), err, status


# The status line's bytes: CR, a cursor up over the rows of a line that a
# narrowed terminal has wrapped, the line (empty to erase it), and an erase
# to the end of the screen.
STATUS = re.compile(rb"\r(?:\x1b\[\d+A)?([^\r\n\x1b]*)\x1b\[J")


def shows_status(err):
    return b"\rangles-batch: " in err


def ends_clean(err):
    """What the terminal's last line holds at the end: status lines, the
    last of them an erasure, and nothing else."""
    last = err[err.rfind(b"\n") + 1:]
    drawn = list(STATUS.finditer(last))
    return (not last or (bool(drawn) and STATUS.sub(b"", last) == b"" and
                         drawn[-1].group(1) == b""))


with tempfile.TemporaryDirectory() as directory:
    moves = os.path.join(directory, "moves.txt")
    with open(moves, "wb") as f:
        for i in range(300000):
            f.write(b"1 2 3\n" if i % 100000 == 5 else b"0 0 0 3 4 0\n")
    lines = os.path.join(directory, "lines.txt")
    with open(lines, "wb") as f:
        f.write(subprocess.run([PROGRAM, moves], capture_output=True).stdout)

    plain_out, plain_err, plain_status = run([moves], False)
    expect(plain_status == 1, "a rejected line gives status 1")
    expect(b"\r" not in plain_err, "no status line in a pipe")

    for arguments in ([moves], ["--jobs", "1", moves], ["--check", lines]):
        wanted = run(arguments, False)
        out, err, status = run(arguments, True)
        name = " ".join(arguments[:-1]) or "conversion"
        expect(shows_status(err), f"{name}: a status line on a terminal")
        expect(ends_clean(err), f"{name}: the status line is erased at the end")
        expect(out == wanted[0], f"{name}: standard output is the same")
        expect(status == wanted[2], f"{name}: the status is the same")
        # Without the status lines, standard error is that of a pipe; a
        # message begins a row: after a line end or an erasure.
        expect(STATUS.sub(b"", err) == wanted[1], f"{name}: the messages are the same")
        expect(all(m.start() == 0 or err[:m.start()].endswith((b"\n", b"\r\x1b[J"))
                   for m in re.finditer(rb"angles-batch: [^\r\n]*:\d+: ", err)),
               f"{name}: every message begins a row")

    # Both on the terminal: the line would break into the result lines.
    out, both, status = run([moves], True, stdout_on_terminal=True)
    expect(not shows_status(both), "standard output on the terminal too: none")
    expect(both.replace(b"\r\n", b"") .count(b"\n") == plain_err.count(b"\n"),
           "standard output on the terminal too: the messages are there")
    out, err, status = run(["--no-progress", moves], True)
    expect(not shows_status(err) and err == plain_err, "--no-progress on a terminal: none")
    with open(moves, "rb") as source:
        out, err, status = run([], True, stdin=source)
    expect(shows_status(err), "standard input that is a file: its size is known")
    reader = subprocess.Popen(["cat", moves], stdout=subprocess.PIPE)
    out, err, status = run(["-"], True, stdin=reader.stdout)
    reader.wait()
    expect(not shows_status(err), "a pipe on standard input: no status line")
    expect(out == plain_out, "a pipe on standard input: the same output")
    # Standard error into a regular file: no status line either.
    errors = os.path.join(directory, "errors.txt")
    with open(errors, "wb") as sink:
        subprocess.run([PROGRAM, moves], stdout=subprocess.DEVNULL, stderr=sink)
    with open(errors, "rb") as sink:
        expect(sink.read() == plain_err, "standard error into a file: no status line")
    out, err, status = run(["--progress", moves], False)
    expect(shows_status(err), "--progress into a pipe: the status line")
    expect(out == plain_out, "--progress: the same output")

if failures:
    sys.exit(1)
print("the status line is where it belongs, and only there")
