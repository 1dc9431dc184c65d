#!/usr/bin/env python3
"""Every shell session shown in the README and docs/ runs as written.

A session is a fenced block whose first line starts with "$ ": each "$ "
line is a command, and the lines up to the next one are what the terminal
shows (standard output and standard error, as they interleave there). The
commands run in order in one shell, in a scratch folder, with the built
programs first on PATH; `$ cat FILE` of a file the session has not made yet
shows the file the session starts from, and makes it. "..." in a shown line
stands for any text. Line ends are compared without their CR.

    check_doc_examples.py PROGRAM_DIR FILE.md...
"""

import os
import re
import subprocess
import sys
import tempfile

END = "@@angles-doc-example-end@@"


def sessions(path):
    """(first line number, [(command, [shown lines])]) for each session."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    found, i = [], 0
    while i < len(lines):
        if lines[i].startswith("```"):
            j = i + 1
            while j < len(lines) and not lines[j].startswith("```"):
                j += 1
            body = lines[i + 1:j]
            if body and body[0].startswith("$ "):
                steps = []
                for line in body:
                    if line.startswith("$ "):
                        steps.append((line[2:], []))
                    else:
                        steps[-1][1].append(line)
                found.append((i + 2, steps))
            i = j
        i += 1
    return found


# The commands a session may use to be run here: the programs of this build
# and what feeds them. A session that needs more (an installed package, a
# server) is run where that is set up: docs/sql.md's by scripts/test-debs.sh.
OURS = {"angles", "angles-batch", "cat", "echo", "printf"}


def runnable(steps):
    for command, _ in steps:
        for segment in re.split(r"\|\||&&|[|;]", command):
            words = segment.split()
            if words and words[0] not in OURS:
                return False
    return True


def pattern(shown):
    return re.compile(".*".join(re.escape(part) for part in shown.split("...")) + r"\Z")


def run(steps, programs):
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        script = []
        for command, shown in steps:
            cat = re.fullmatch(r"cat (\S+)", command)
            if cat and not os.path.exists(os.path.join(scratch, cat.group(1))):
                with open(os.path.join(scratch, cat.group(1)), "w", encoding="utf-8") as f:
                    f.write("".join(line + "\n" for line in shown))
            script.append(f"{command}\n__status=$?; printf '\\n{END}\\n'; (exit $__status)\n")
        env = dict(os.environ, PATH=programs + os.pathsep + os.environ.get("PATH", ""))
        done = subprocess.run(["bash", "-c", "".join(script)], cwd=scratch, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              stdin=subprocess.DEVNULL, timeout=60)
        outputs = done.stdout.decode("utf-8", "replace").replace("\r", "").split(f"\n{END}\n")
        for (command, shown), output in zip(steps, outputs):
            got = output[:-1].split("\n") if output.endswith("\n") else []
            if len(got) != len(shown) or not all(pattern(s).match(g) for s, g in zip(shown, got)):
                problems.append(f"$ {command}\n  shown: {shown}\n  got:   {got}")
    return problems


def main():
    programs, files = os.path.abspath(sys.argv[1]), sys.argv[2:]
    failures = count = 0
    for path in files:
        for line, steps in sessions(path):
            if not runnable(steps):
                continue
            count += 1
            for problem in run(steps, programs):
                print(f"{path}:{line}: {problem}", file=sys.stderr)
                failures += 1
    if count == 0:
        print("no session found", file=sys.stderr)
        return 1
    print(f"doc examples: {count} sessions, {failures} commands that differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
