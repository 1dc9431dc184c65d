#!/usr/bin/python3
"""angles-batch's status line as a person sees it: tmux runs the program on
a terminal of 40, 80 and 200 columns, resized during the run, for a long
non-ASCII name and a short one, with messages between redraws; the screen,
read back with capture-pane, holds every message whole on its own rows and
below them one status line that takes a single row short of the last
column, never a stale or wrapped row of an earlier one, and nothing of it at
the end. The inputs are FIFOs that this test feeds, so the run lasts as long
as the test needs.

    batch_progress_screen.py ANGLES_BATCH

Ends with 77 (skipped) where tmux is missing, but under CI, where it fails.
"""

import errno
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

PROGRAM = os.path.abspath(sys.argv[1])
SOCKET = f"angles-status-line-{os.getpid()}"
GOOD = b"0 0 0 3 4 0\n"
BAD = b"1 2 3\n"  # a message: 3 fields where 6 are expected
WAIT = 15.0  # seconds for the screen to show what a step expects (a loaded machine is slow)
failures = []


def fail(problem):
    failures.append(problem)
    shown = problem if len(problem) < 400 else problem[:400] + "..."
    print("FAILED:", shown, file=sys.stderr)

if shutil.which("tmux") is None:
    print("tmux is missing (scripts/install-test-deps.sh installs it)", file=sys.stderr)
    sys.exit(1 if os.environ.get("CI") else 77)

ENVIRONMENT = {k: v for k, v in os.environ.items() if not k.startswith("TMUX")}
ENVIRONMENT["LC_ALL"] = "C.UTF-8"


def tmux(*arguments):
    return subprocess.run(["tmux", "-u", "-L", SOCKET, "-f", os.devnull, *arguments],
                          env=ENVIRONMENT, check=True, capture_output=True).stdout.decode("utf-8")


class Input:
    """A FIFO the program reads, and every byte written to it."""

    def __init__(self, directory, name):
        self.name = name
        self.path = os.path.join(directory, name)
        os.makedirs(os.path.dirname(self.path), exist_ok=True)
        os.mkfifo(self.path)
        self.fed = bytearray()
        self.descriptor = None

    def open(self):
        # The program opens its inputs in turn: wait for it to open this one.
        deadline = time.monotonic() + WAIT
        while True:
            try:
                self.descriptor = os.open(self.path, os.O_WRONLY | os.O_NONBLOCK)
                os.set_blocking(self.descriptor, True)
                return
            except OSError as error:
                if error.errno != errno.ENXIO or time.monotonic() > deadline:
                    raise
                time.sleep(0.02)

    def feed(self, data):
        os.write(self.descriptor, data)
        self.fed += data

    def close(self):
        os.close(self.descriptor)


def screen():
    """The lines of the whole pane, history included, each wrapped line
    joined into one; its visible rows as they are; the cursor's column and
    the pane's width."""
    joined = tmux("capture-pane", "-p", "-J", "-S", "-", "-t", "run").split("\n")
    rows = tmux("capture-pane", "-p", "-t", "run").split("\n")
    cursor, width = tmux("display-message", "-p", "-t", "run",
                         "#{cursor_x} #{pane_width}").split()
    strip = lambda lines: [line.rstrip(" ") for line in lines]
    joined, rows = strip(joined), strip(rows)
    while joined and not joined[-1]:
        joined.pop()
    while rows and not rows[-1]:
        rows.pop()
    return joined, rows, int(cursor), int(width)


FIGURES = re.compile(r"(\d+% )?\d+\.\d(/\d+\.\d)? MiB(, 1 line|, \d+ lines)?"
                     r"(, (--|\d+\.\d) MiB/s)?(, \d+(:\d\d)+ left)?")


def status_problem(line, name):
    """What is wrong with `line` as a status line for the input `name`, or
    None: the program's name may be dropped, the name shown whole or as
    "..." and its end, cut between characters, or dropped."""
    if line.startswith("angles-batch: "):
        line = line[len("angles-batch: "):]
    if FIGURES.fullmatch(line):
        return None
    shown, _, figures = line.rpartition(" ")
    while not FIGURES.fullmatch(figures):
        shown, _, rest = shown.rpartition(" ")
        if not shown:
            return f"no figures in {line!r}"
        figures = rest + " " + figures
    if shown == name or (shown.startswith("...") and len(shown) > 3 and
                         name.endswith(shown[3:])):
        return None
    return f"the name is shown as {shown!r}"


def settled(step, messages, name, shows="", expect_status=True):
    """What is wrong with the screen for a step that expects `messages` (the
    lines that are not the status line, from the marker on) and then, if
    `expect_status`, one whole status line for `name` that holds `shows`;
    None if nothing."""
    joined, rows, cursor, width = screen()
    if "BEGIN" not in joined:
        return f"{step}: the marker is not on the screen"
    lines = joined[joined.index("BEGIN") + 1:]
    if not expect_status:
        return None if lines == messages else f"{step}: the screen ends {lines[-3:]!r}"
    if lines[:-1] != messages:
        return (f"{step}: {len(lines) - 1} lines above the status line where "
                f"{len(messages)} messages are expected: {lines[len(messages) - 1:]!r}")
    status = lines[-1] if lines else ""
    problem = status_problem(status, name)
    if problem:
        return f"{step}: {problem}"
    if shows not in status:
        return f"{step}: no {shows!r} in {status!r}"
    # tmux's own count of its columns: the cursor stands after its end.
    if not rows or rows[-1] != status:
        return f"{step}: the status line takes more than its last row: {rows[-2:]!r}"
    if cursor >= width:
        return f"{step}: the status line reaches the last column ({cursor} of {width})"
    return None


def step(what, run, messages, name, shows):
    """Feeds good lines until the status line is drawn again as expected."""
    deadline = time.monotonic() + WAIT
    while True:
        run.feed(GOOD * 200)
        time.sleep(0.05)
        problem = settled(what, messages, name, shows)
        if problem is None:
            return
        if time.monotonic() > deadline:
            fail(problem)
            return


def expected_messages(directory, inputs):
    """What a run without the status line writes on standard error for the
    bytes fed so far, read from regular files of the same names."""
    files = os.path.join(directory, "files")
    for one in inputs:
        path = os.path.join(files, one.name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(one.fed)
    done = subprocess.run([PROGRAM, "--no-progress", *[i.name for i in inputs]], cwd=files,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    shutil.rmtree(files)
    return done.stderr.decode("utf-8").splitlines()


def main(directory):
    # A long name that is not ASCII, with wide characters, wider than 200
    # columns with the figures; a short one after it.
    long_name = "/".join(["très-long-répertoire-表計算"] * 8) + "/移動-ß.fifo"
    short_name = "ß-moves.fifo"
    first = Input(directory, long_name)
    second = Input(directory, short_name)
    script = os.path.join(directory, "run.sh")
    with open(script, "w", encoding="utf-8") as f:
        f.write("printf 'BEGIN\\n'\n"
                f"{shlex.quote(PROGRAM)} --progress {shlex.quote(long_name)} "
                f"{shlex.quote(short_name)} >/dev/null\n"
                "printf 'STATUS %d\\n' $?\n"
                "sleep 60\n")
    tmux("new-session", "-d", "-s", "run", "-x", "40", "-y", "24", "-c", directory,
         f"sh {shlex.quote(script)}")

    def message(run):
        run.feed(BAD)

    def resize(columns):
        tmux("resize-window", "-t", "run", "-x", str(columns), "-y", "24")

    def expect_step(what, run, name, shows=""):
        got = expected_messages(directory, [first, second] if run is second else [first])
        step(what, run, got, name, shows)

    # The rate, dropped first, shows that a widened terminal is drawn on
    # again.
    first.open()
    expect_step("40 columns", first, long_name)
    resize(200)
    expect_step("widened to 200", first, long_name, " MiB/s")
    message(first)
    expect_step("a message at 200", first, long_name, " MiB/s")
    resize(80)
    expect_step("narrowed from 200 to 80", first, long_name)
    message(first)
    resize(40)
    expect_step("a message, and narrowed to 40", first, long_name)
    message(first)
    message(first)
    expect_step("two messages at 40", first, long_name)
    first.close()
    second.open()
    expect_step("the next input, at 40", second, short_name)
    resize(80)
    message(second)
    expect_step("widened to 80, a message", second, short_name, " MiB/s")
    resize(200)
    expect_step("widened to 200", second, short_name, " MiB/s")
    second.close()
    # The end: the line is erased, the messages and the shell's line stay.
    final = expected_messages(directory, [first, second]) + ["STATUS 1"]
    deadline = time.monotonic() + WAIT
    while settled("the end", final, short_name, expect_status=False) is not None:
        if time.monotonic() > deadline:
            fail(settled("the end", final, short_name, expect_status=False))
            break
        time.sleep(0.05)


with tempfile.TemporaryDirectory() as directory:
    try:
        main(directory)
    finally:
        subprocess.run(["tmux", "-L", SOCKET, "kill-server"], env=ENVIRONMENT,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)

if failures:
    sys.exit(1)
print("on a terminal of any width the status line takes one row, and leaves none")
