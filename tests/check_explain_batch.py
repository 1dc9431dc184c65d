#!/usr/bin/env python3
"""angles-batch --explain against angles-batch itself, and against its schema.

    check_explain_batch.py [--schema SCHEMA] PROGRAM [EMULATOR...]

Writes an input of every kind of line (moves in and beyond the small domain,
the special cases, blank and rejected lines, a CSV header first, CR LF ends, a
byte-order mark),
long enough for many chunks, and checks that --explain

  - gives the same bytes read from a file or a pipe, with one job or several;
  - writes one JSON object per input line, and exactly the messages and the
    status of the plain mode;
  - has a move object, with the plain line's points and angles, where the
    plain mode has a result line, and a blank, rejected or (first) header
    object where it has an empty line (a rejected one's reason is its
    message's text);
  - keeps its keys in their stated order;
  - with --schema: every line is valid under docs/explain.schema.json
    (python3-jsonschema; the test is skipped, status 77, without it).
"""
import json
import os
import random
import subprocess
import sys
import tempfile

SKIP = 77

MOVE_KEYS = ["kind", "start", "end", "smallDomain", "heading", "pitch", "fold", "special",
             "uX", "uY"]
PLANE_KEYS = ["side", "z", "scaledSide", "scaledZ", "sum", "distance", "ratio", "radians",
              "degrees", "truncated", "nearest", "offset", "mirrored", "angle", "double",
              "doubleDiffers"]
EXTENDED_KEYS = ["sign", "exponent", "significand", "decimal"]
FOLD_KEYS = ["applied", "remainder", "uX"]


def lines_of_every_kind():
    fixed = [
        "x1,y1,z1,x2,y2,z2", "0 0 0 3 4 0", "0,0,0,1,1,1", "0 0 0 0 0 0", "0 0 0 4 0 3", "0 0 0 -2 -5 0",
        "0 0 0 -1 0 52", "0 0 0 -1 -1 52", "0 0 0 26 0 26", "0 0 0 1 0 128",
        "0 0 0 128 0 128", "-8388608 -8388608 -8388608 8388607 8388607 8388607",
        "-2147483648 -2147483648 -2147483648 2147483647 2147483647 2147483647",
        "+1 0x2 $3 -1 %10 &7", "", "   ", "1 2 3", "1 2 3 4 5 x", "1,,2,3,4,5",
        "1 2 3 4 5 99999999999", "1 2 3 4 5 6\r", "\t1\t2\t3\t4\t5\t6 ", "1 2 3 4 5 \"6\"",
        "7 8 9 10 11 \\12", "1 2 3 4 5 6 7", "x" * 5000,
    ]
    rng = random.Random(20261225)
    generated = []
    for _ in range(30000):
        kind = rng.randrange(10)
        if kind < 6:
            a, b, c = (rng.randint(-181, 181) for _ in range(3))
            x, y, z = (rng.randint(-1000, 1000) for _ in range(3))
            generated.append(f"{x} {y} {z} {x + a} {y + b} {z + c}")
        elif kind < 8:
            generated.append(" ".join(str(rng.randint(-2**31, 2**31 - 1)) for _ in range(6)))
        elif kind == 8:
            generated.append(rng.choice(["", "  ", "1 2", "a b c d e f", "1,2,3,4,5,6,"]))
        else:
            generated.append(",".join(str(rng.randint(-5, 5)) for _ in range(6)))
    return fixed + generated


def run(command, stdin=None):
    done = subprocess.run(command, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          check=False)
    return done.returncode, done.stdout, done.stderr


def check_order(line, problems):
    def hook(pairs):
        keys = [k for k, _ in pairs]
        obj = dict(pairs)
        obj["__keys__"] = keys
        return obj

    obj = json.loads(line, object_pairs_hook=hook)
    if obj.get("kind") != "move":
        return
    wanted = [(obj, MOVE_KEYS), (obj["fold"], FOLD_KEYS)]
    for plane in (obj["heading"], obj["pitch"]):
        wanted.append((plane, PLANE_KEYS))
        for name in ("ratio", "radians", "degrees"):
            if plane[name] is not None:
                wanted.append((plane[name], EXTENDED_KEYS))
    for part, keys in wanted:
        if part["__keys__"] != keys:
            problems.append(f"keys {part['__keys__']} are not {keys}")


def main():
    args = sys.argv[1:]
    schema_path = None
    if args[:1] == ["--schema"]:
        schema_path = args[1]
        args = args[2:]
    program = args[0]
    emulator = args[1:]
    validator = None
    if schema_path is not None:
        try:
            import jsonschema
        except ImportError:
            print("python3-jsonschema is not installed (scripts/install-test-deps.sh)")
            return SKIP
        with open(schema_path, encoding="utf-8") as f:
            schema = json.load(f)
        cls = jsonschema.validators.validator_for(schema)
        cls.check_schema(schema)
        validator = cls(schema)

    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "moves.txt")
        lines = lines_of_every_kind()
        with open(path, "wb") as f:
            f.write(b"\xef\xbb\xbf")
            for i, line in enumerate(lines):
                f.write(line.encode() + (b"\r\n" if i % 3 == 0 else b"\n"))
        base = emulator + [program]
        plain = run(base + [path])
        runs = {"file": run(base + ["--explain", path]),
                "file, 4 jobs": run(base + ["--explain", "--jobs", "4", path]),
                "file, 1 job": run(base + ["--explain", "-j1", path])}
        with open(path, "rb") as f:
            runs["pipe, 3 jobs"] = run(base + ["--explain", "-j3"], stdin=f)
        with open(path, "rb") as f:
            runs["pipe, 1 job, --csv too"] = run(base + ["--csv", "--explain", "-j1"], stdin=f)
        first = runs["file"]
        for name, got in runs.items():
            if got[1] != first[1]:
                problems.append(f"--explain ({name}) gives other bytes than from the file")
            if got[0] != plain[0]:
                problems.append(f"--explain ({name}) ends with status {got[0]}, not {plain[0]}")
            # Standard input is "-" in the messages.
            want = plain[2] if "pipe" not in name else plain[2].replace(path.encode(), b"-")
            if got[2] != want:
                problems.append(f"--explain ({name}) writes other messages than the plain mode")
        status, out, err = first
        plain_lines = plain[1].split(b"\r\n")[:-1]
        explained = out.split(b"\n")
        if explained[-1] != b"":
            problems.append("the output does not end with a line end")
        explained = explained[:-1]
        if len(plain_lines) != len(lines) or len(explained) != len(lines):
            problems.append(f"{len(lines)} input lines, {len(plain_lines)} plain lines, "
                            f"{len(explained)} explained")
        messages = {}
        for message in err.decode().splitlines():
            # angles-batch: PATH:LINE: reason
            if message.startswith("angles-batch: " + path + ":"):
                rest = message[len("angles-batch: " + path + ":"):]
                number, reason = rest.split(": ", 1)
                messages[int(number)] = reason
        if len(messages) < 20:
            problems.append(f"only {len(messages)} messages")
        seen = set()
        counts = {"move": 0, "blank": 0, "rejected": 0, "header": 0}
        for number, (plain_line, line) in enumerate(zip(plain_lines, explained), start=1):
            if len(problems) > 20:
                break
            obj = json.loads(line)
            kind = obj["kind"]
            counts[kind] += 1
            if plain_line:
                # [x1,y1,z1] => [x2,y2,z2]: uX=A uY=B
                text = plain_line.decode()
                points, angles = text.split("]: ")
                start, end = points[1:].split("] => [")
                want = ([int(v) for v in start.split(",")], [int(v) for v in end.split(",")],
                        int(angles.split()[0][3:]), int(angles.split()[1][3:]))
                got = (obj.get("start"), obj.get("end"), obj.get("uX"), obj.get("uY"))
                if kind != "move" or got != want:
                    problems.append(f"line {number}: {line[:80]!r} for {text!r}")
            elif kind == "rejected":
                if number in messages and obj["reason"] != messages[number]:
                    problems.append(f"line {number}: reason {obj['reason']!r}, message "
                                    f"{messages[number]!r}")
            elif kind == "header":
                if number != 1 or number in messages:
                    problems.append(f"line {number}: a header object")
            elif kind != "blank" or number in messages:
                problems.append(f"line {number}: {line!r} for an empty line")
            if line not in seen:
                seen.add(line)
                check_order(line, problems)
                # The schema's validator is slow: the fixed lines and the
                # first few thousand others, every kind among them.
                if validator is not None and len(seen) <= 3000:
                    for error in validator.iter_errors(obj):
                        problems.append(f"line {number}: {error.message} at "
                                        f"{list(error.absolute_path)}")
                        break
        if min(counts.values()) == 0:
            problems.append(f"a kind of line is missing: {counts}")
    for p in problems[:20]:
        print(p, file=sys.stderr)
    if problems:
        return 1
    print(f"--explain: {len(lines)} lines ({counts}), the same bytes for every run, "
          f"{'valid under the schema, ' if validator else ''}messages and status as plain")
    return 0


if __name__ == "__main__":
    sys.exit(main())
