#!/usr/bin/env bash
# The performance table of docs/performance.md in one command: builds the
# benchmarks (the bench and bench-software presets, build/bench and
# build/bench-software, -DANGLES_BUILD_BENCH=ON), runs each one ROUNDS times
# pinned to fixed cores, and prints a markdown table in which every figure
# stands beside the comparison measured in the same round, as min / median
# over the rounds and the ratio of the medians, with `uptime` before and
# after and the commit measured.
#
#   scripts/bench-report.sh [--python] [--wasm] [--page]
#     --python   also bench/python_bench.py, with the package installed in
#                build/python-venv (bash scripts/test-python.sh makes it)
#     --wasm     also bench/wasm_bench.mjs, on the npm package in build/wasm/npm
#                (bash scripts/test-wasm.sh makes it)
#     --page     also web/test/page_bench.mjs in headless Chromium, on two
#                cores, ROUNDS drops of each of its four files (the page and
#                web/test/node_modules as bash scripts/test-web.sh leaves them)
#   environment:
#     ROUNDS=N     rounds (default 5, at least 5 for a figure that counts)
#     QUICK=1      a smoke run: small inputs, short timings, 2 rounds unless
#                  ROUNDS says otherwise; its figures are not a measurement
#     CORES=LIST   eight cores for the eight-job runs, e.g. 7-14 (default
#                  the last eight this shell may use); one-core runs take the
#                  first of them, four-core runs the first four
#     LINES=N      lines per file of the angles-batch benchmarks (default 4000000)
#     BIG_LINES=N  lines of bulk_bench's big in-domain file (default 40000000,
#                  about 2 GB; QUICK=1: 400000)
#   With fewer than eight cores (this shell's, or in CORES) every figure that
#   can be measured on them is, and the rows that need eight cores (or four,
#   for Python's threads) say "not measured" and why, as the heading does;
#   the eight-job runs still run on the cores there are, for their peak
#   memory.
#   The raw output of every run stays in build/bench-report/.
set -euo pipefail
cd "$(dirname "$0")/.."

python=false
wasm=false
page=false
for word in "$@"; do
  case $word in
    --python) python=true ;;
    --wasm) wasm=true ;;
    --page) page=true ;;
    *)
      echo "usage: scripts/bench-report.sh [--python] [--wasm] [--page]" >&2
      exit 2
      ;;
  esac
done

quick=${QUICK:-0}
if [ "$quick" = 1 ]; then
  rounds=${ROUNDS:-2} lines=${LINES:-200000} singles=100 batches=3 runs=20
  big_lines=${BIG_LINES:-400000}
  min_time=0.02 numpy_lines=20000 py_moves=200000 py_wide=20000 js_moves=200000 js_lines=20000 page_lines=20000 page_large_lines=200000
else
  rounds=${ROUNDS:-5} lines=${LINES:-4000000} singles=1000 batches=5 runs=100
  big_lines=${BIG_LINES:-40000000}
  min_time=0.3 numpy_lines=200000 py_moves=10000000 py_wide=1000000 js_moves=10000000 js_lines=1000000 page_lines=1000000 page_large_lines=10000000
fi

# The cores: eight for the eight-job runs, the first of them for one core.
cores_given=${CORES:-}
allowed=$(/usr/bin/python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0)))))')
if [ -z "${CORES:-}" ]; then
  CORES=$(/usr/bin/python3 -c "c = [int(x) for x in '$allowed'.split(',')][-8:]; print(','.join(map(str, c)))")
fi
eight=$CORES
read -r one four two count < <(/usr/bin/python3 - "$eight" <<'EOF'
import sys
cores = []
for part in sys.argv[1].split(","):
    low, _, high = part.partition("-")
    cores += range(int(low), int(high or low) + 1)
print(cores[0], ",".join(map(str, cores[:4])), ",".join(map(str, cores[:2])), len(cores))
EOF
)
# Where the cores came from, for the reason a row is not measured.
if [ -n "$cores_given" ]; then
  cores_from="CORES names"
else
  cores_from="this shell may use"
fi
if [ "$count" -lt 8 ]; then
  echo "bench-report: $count cores ($eight): the rows that need 8 cores are not measured" >&2
fi

. scripts/step.sh
out=build/bench-report
rm -rf "$out"
mkdir -p "$out"

echo "building build/bench and build/bench-software ..." >&2
for preset in bench bench-software; do
  [ -f "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >"$out/configure-$preset.log"
done
cmake --build --preset bench --target angles angles-batch minimal_line floor_lines process_bench \
  batch_bench bulk_bench angles_bench front_end_bench >"$out/build-bench.log"
cmake --build --preset bench-software --target angles angles-batch angles_bench \
  >"$out/build-bench-software.log"
b=build/bench
s=build/bench-software
if $python && [ ! -x build/python-venv/bin/python ]; then
  echo "bench-report: --python needs build/python-venv (bash scripts/test-python.sh)" >&2
  exit 2
fi
if $wasm && [ ! -f build/wasm/npm/package.json ]; then
  echo "bench-report: --wasm needs build/wasm/npm (bash scripts/test-wasm.sh)" >&2
  exit 2
fi

if $page && { [ ! -f web/vendor/angles-package.js ] || [ ! -d web/test/node_modules ]; }; then
  echo "bench-report: --page needs the page and web/test/node_modules (bash scripts/test-web.sh)" >&2
  exit 2
fi

uptime >"$out/uptime-before.txt"
echo "$(cat "$out/uptime-before.txt")" >&2
unit_filter='^BM_(ComputeAngles|ComputeAnglesRandomOrder|ArcCosine|ArcTangentOfTheUnit)$'
for ((r = 1; r <= rounds; ++r)); do
  echo "round $r of $rounds ..." >&2
  # Whole runs of angles against the minimal static C program, interleaved
  # batch by batch inside process_bench.
  taskset -c "$one" $b/bench/process_bench $b/angles $b/bench/minimal_line "$batches" "$runs" \
    >"$out/r$r-process-x87.txt"
  taskset -c "$one" $b/bench/process_bench $s/angles $b/bench/minimal_line "$batches" "$runs" \
    >"$out/r$r-process-software.txt"
  # The two units' angles_bench back to back, the first of them alternating.
  if ((r % 2)); then order="$b $s"; else order="$s $b"; fi
  for dir in $order; do
    name=$([ "$dir" = $b ] && echo x87 || echo software)
    taskset -c "$one" "$dir/bench/angles_bench" --benchmark_filter="$unit_filter" \
      --benchmark_min_time="$min_time" --benchmark_format=csv >"$out/r$r-units-$name.csv" 2>/dev/null
  done
  taskset -c "$one" $b/bench/front_end_bench --benchmark_filter='^BM_(FrontEnd|FrontEndText)$' \
    --benchmark_min_time="$min_time" --benchmark_format=csv >"$out/r$r-front-end.csv" 2>/dev/null
  # angles-batch against one process per move (batch_bench pins itself to
  # the core it starts on).
  taskset -c "$one" $b/bench/batch_bench $b/angles $b/angles-batch "$lines" "$singles" /tmp \
    >"$out/r$r-batch.txt"
  taskset -c "$eight" $b/bench/bulk_bench --cores "$eight" --lines "$lines" --big-lines "$big_lines" \
    --numpy-lines "$numpy_lines" --python /usr/bin/python3 --dir /tmp --floor $b/bench/floor_lines \
    $b/angles-batch $s/angles-batch >"$out/r$r-bulk.txt"
  if $python; then
    taskset -c "$four" build/python-venv/bin/python bench/python_bench.py --moves "$py_moves" \
      --wide-moves "$py_wide" --calls 200000 >"$out/r$r-python.txt"
  fi
  if $wasm; then
    taskset -c "$one" node bench/wasm_bench.mjs "$js_moves" "$js_lines" >"$out/r$r-wasm.txt"
  fi
done
if $page; then
  echo "the page ..." >&2
  ANGLES_PROGRAM=$PWD/$b/angles ANGLES_BATCH_PROGRAM=$PWD/$b/angles-batch \
    taskset -c "$two" node web/test/page_bench.mjs --lines "$page_lines" --large-lines "$page_large_lines" \
    --rounds "$rounds" >"$out/page.txt"
fi
uptime >"$out/uptime-after.txt"
echo "$(cat "$out/uptime-after.txt")" >&2

commit=$(git rev-parse --short HEAD)
if ! git diff --quiet HEAD -- 2>/dev/null; then commit="$commit (with uncommitted changes)"; fi
cpu=$(lscpu 2>/dev/null | sed -n 's/^Model name: *//p' | head -n 1)

/usr/bin/python3 - "$out" "$rounds" "$quick" "$commit" "$cpu" "$(nproc)" "$one" "$four" "$eight" \
  "$lines" "$singles" "$batches" "$runs" "$min_time" "$numpy_lines" "$py_moves" "$js_moves" \
  "$python" "$wasm" "$page" "$two" "$page_lines" "$py_wide" "$count" "$cores_from" "$js_lines" \
  "$page_large_lines" <<'EOF'
import csv, re, statistics, sys
from pathlib import Path

(out, rounds, quick, commit, cpu, ncores, one, four, eight, lines, singles, batches, runs,
 min_time, numpy_lines, py_moves, js_moves, python, wasm, page, two, page_lines, py_wide,
 count, cores_from, js_lines, page_large_lines) = sys.argv[1:]
out = Path(out)
rounds = int(rounds)
# How many cores the eight-core and the four-core runs had.
eight_count = int(count)
four_count = min(eight_count, 4)

def text(name, r):
    return (out / f"r{r}-{name}").read_text()

def grab(name, pattern, r, group=1):
    m = re.search(pattern, text(name, r), re.M)
    if not m:
        sys.exit(f"bench-report: no match for {pattern!r} in r{r}-{name}")
    return float(m.group(group))

def series(f):
    return [f(r) for r in range(1, rounds + 1)]

def bench_ns(name, bench, r):
    with open(out / f"r{r}-{name}") as f:
        for row in csv.reader(f):
            if row and row[0] == bench:
                # columns: name, iterations, real_time, cpu_time, time_unit
                scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[row[4]]
                return float(row[3]) * scale
    sys.exit(f"bench-report: {bench} missing from r{r}-{name}")

def fmt(x, unit):
    if unit == "ns" and x >= 10000:
        x, unit = x / 1000, "us"
    if unit == "ns":
        return f"{x:,.1f} ns" if x < 100 else f"{x:,.0f} ns"
    if unit == "us":
        return f"{x:,.1f} µs" if x < 100 else f"{x:,.0f} µs"
    if unit == "KiB":
        return f"{x:,.0f} KiB"
    return f"{x:,.2f} {unit}"

def pair(values, unit):
    return f"{fmt(min(values), unit)} / {fmt(statistics.median(values), unit)}"

rows = []

def row(what, ours, theirs, unit, against, goal, check, source, larger_is_better=False):
    """A row: ours and the comparison as min / median over the rounds, the
    ratio of the medians and the goal with its verdict."""
    mo, mt = statistics.median(ours), statistics.median(theirs)
    ratio = mo / mt
    shown = 1 / ratio if larger_is_better else ratio
    per_round = [(t / o if larger_is_better else o / t) for o, t in zip(ours, theirs)]
    verdict = "" if check is None else (": met" if check(shown) else ": **missed**")
    shown_text = f"{shown:,.1f}x faster" if larger_is_better else f"{shown:.2f}"
    rounds_text = f"{min(per_round):,.2f} to {max(per_round):,.2f}"
    rows.append(f"| {what} | {pair(ours, unit)} | {against}: {pair(theirs, unit)} | "
                f"{shown_text} (rounds {rounds_text}) | "
                f"{goal}{verdict} | `{source}` |")

def not_measured(what, short, needed, against, goal, source):
    """A row whose figure needs more cores than the run had: what it would
    have measured, and why it did not (`short` names it in the heading)."""
    have = f"{eight_count} {'in CORES' if cores_from == 'CORES names' else 'available'}"
    rows.append(f"| {what} | not measured: needs {needed} cores, {have} | {against} | | "
                f"{goal} | `{source}` |")
    skipped.append(f"{short} (needs {needed})")

skipped = []

def peak_row(what, ours, theirs, against, goal, check, source):
    mo, mt = statistics.median(ours), statistics.median(theirs)
    verdict = ": met" if check(mo, mt) else ": **missed**"
    rows.append(f"| {what} | {pair(ours, 'KiB')} | {against}: {pair(theirs, 'KiB')} | "
                f"{mo / mt:.2f} ({mo - mt:+,.0f} KiB) | {goal}{verdict} | `{source}` |")

# Whole runs of angles.
for unit, name in (("x87", "process-x87.txt"), ("software", "process-software.txt")):
    a = series(lambda r: grab(name, r"^angles: +([\d.]+) us per run", r))
    m = series(lambda r: grab(name, r"^minimal C: +([\d.]+) us per run", r))
    label = "one run of `angles`" + (" built with the software unit" if unit == "software" else "")
    row(f"wall time of {label}", a, m, "us", "a minimal static C program writing the same line",
        "at most 1.10", lambda x: x <= 1.10, "bench/process_bench")
    pa = series(lambda r: grab(name, r"^angles: .*peak (\d+) KiB", r))
    pm = series(lambda r: grab(name, r"^minimal C: .*peak (\d+) KiB", r))
    if min(pa) > 0 and min(pm) > 0:
        peak_row(f"peak resident memory of {label}", pa, pm, "the same C program",
                 "at most 1.25", lambda o, t: o / t <= 1.25, "bench/process_bench")

# computeAngles against the unit's arctangent, and the two units.
ca = series(lambda r: bench_ns("units-x87.csv", "BM_ComputeAngles", r))
at = series(lambda r: bench_ns("units-x87.csv", "BM_ArcTangentOfTheUnit", r))
row("`computeAngles`, x87, domain sample in its order", ca, at, "ns",
    "one arctangent of the unit (FPATAN)", "at most 3", lambda x: x <= 3,
    "bench/angles_bench")
for bench, what, goal, check in (
        ("BM_ComputeAnglesRandomOrder", "`computeAngles`, random order", "at most 2",
         lambda x: x <= 2),
        ("BM_ComputeAngles", "`computeAngles`, the domain sample in its order", "(information)", None),
        ("BM_ArcCosine", "`arcCosine`", "(information)", None),
        ("BM_ArcTangentOfTheUnit", "the arctangent", "(information)", None)):
    soft = series(lambda r: bench_ns("units-software.csv", bench, r))
    x87 = series(lambda r: bench_ns("units-x87.csv", bench, r))
    row(f"{what}, software unit", soft, x87, "ns", "the x87's", goal, check,
        "bench/angles_bench, bench and bench-software")

# The front end of a line.
text_ns = series(lambda r: bench_ns("front-end.csv", "BM_FrontEndText", r))
general = series(lambda r: bench_ns("front-end.csv", "BM_FrontEnd", r))
row("front end of a line as `angles-batch` runs it (split, parse, write; `BM_FrontEndText`)",
    text_ns, general, "ns", "the general path (`readMoveLine`, `formatResultLine`; `BM_FrontEnd`)",
    f"(information; the text path's own goal is 60 ns: "
    f"{'met' if statistics.median(text_ns) <= 60 else '**missed**'})", None,
    "bench/front_end_bench")

# angles-batch against one process per move.
batch_ns = series(lambda r: 1e9 / grab("batch.txt", r"^angles-batch: .*: (\d+) lines/s", r))
single_ns = series(lambda r: 1e9 / grab("batch.txt", r"^angles: .*: (\d+) moves/s", r))
row("`angles-batch`, in-domain moves, one core, per line", batch_ns, single_ns, "ns",
    "one `angles` process per move", "at least 1000x", lambda x: x >= 1000,
    "bench/batch_bench", larger_is_better=True)
pl = series(lambda r: grab("batch.txt", r"^peak memory: +(\d+) KiB", r))
ps = series(lambda r: grab("batch.txt", r"^peak memory: +\d+ KiB for \d+ lines, (\d+) KiB", r))
if min(pl) > 0 and min(ps) > 0:
    peak_row(f"peak memory of `angles-batch`, {int(lines):,} lines, one core", pl, ps,
             "1,000 lines", "within 1 MiB", lambda o, t: o - t <= 1024, "bench/batch_bench")

# angles-batch on large files.
def bulk(label, r):
    m = re.search(r"^" + re.escape(label) + r" +(\d+) +([\d.]+) +([\d.]+) +(\d+)", text("bulk.txt", r), re.M)
    if not m:
        sys.exit(f"bench-report: no row {label!r} in r{r}-bulk.txt")
    return 1e9 * float(m.group(2)) / float(m.group(1))  # ns per line

j1 = series(lambda r: bulk("in-domain, --jobs 1, 1 core", r))
# bulk_bench names the cores its eight jobs had: fewer than eight where the
# run had fewer.
eight_jobs = f"--jobs 8, {eight_count} cores"
j8 = series(lambda r: bulk(f"in-domain, {eight_jobs}", r))
wide = series(lambda r: bulk("32-bit, --jobs 1, 1 core", r))
soft = series(lambda r: bulk("software unit, in-domain, 1 core", r))
explain = series(lambda r: bulk("--explain, in-domain, 1 core", r))
rate = lambda ns: 1e9 / statistics.median(ns)
if eight_count >= 8:
    row(f"`angles-batch --jobs 8` on 8 cores, in-domain, per line ({rate(j8) / 1e6:.1f} M lines/s; goal at least 30 M)",
        j8, j1, "ns", f"`--jobs 1` on one core ({rate(j1) / 1e6:.2f} M lines/s; goal at least 8 M)",
        "at least 6x", lambda x: x >= 6, "bench/bulk_bench", larger_is_better=True)
else:
    not_measured("`angles-batch --jobs 8` on 8 cores, in-domain, per line (goal at least 30 M lines/s)",
                 "`angles-batch --jobs 8` against `--jobs 1`", 8,
                 f"`--jobs 1` on one core: {pair(j1, 'ns')} ({rate(j1) / 1e6:.2f} M lines/s; goal at least 8 M)",
                 "at least 6x", "bench/bulk_bench")
# The big in-domain file, on its own: one job on one core against eight.
big_size = grab("bulk.txt", r"^big file: +\d+ lines, (\d+) bytes", 1)
big_name = f"{big_size / 1e9:.1f} GB" if big_size >= 1e9 else f"{big_size / 1e6:.0f} MB"
big1 = series(lambda r: bulk("big in-domain, --jobs 1, 1 core", r))
big8 = series(lambda r: bulk(f"big in-domain, {eight_jobs}", r))
if eight_count >= 8:
    row(f"`--jobs 8` against `--jobs 1`, {big_name} in-domain file, per line ({rate(big8) / 1e6:.1f} M lines/s)",
        big8, big1, "ns", f"`--jobs 1` on one core ({rate(big1) / 1e6:.2f} M lines/s)",
        "at least 7x", lambda x: x >= 7, "bench/bulk_bench", larger_is_better=True)
else:
    not_measured(f"`--jobs 8` against `--jobs 1`, {big_name} in-domain file, per line",
                 f"`--jobs 8` against `--jobs 1`, {big_name} file", 8,
                 f"`--jobs 1` on one core: {pair(big1, 'ns')}", "at least 7x", "bench/bulk_bench")
row(f"`angles-batch --jobs 1`, random 32-bit moves, per line ({rate(wide) / 1e6:.2f} M lines/s)",
    wide, j1, "ns", "in-domain moves", f"at least 18 M lines/s: "
    f"{'met' if rate(wide) >= 18e6 else '**missed**'}", None, "bench/bulk_bench")
soft_wide = series(lambda r: bulk("software unit, 32-bit, 1 core", r))
row(f"`angles-batch --jobs 1` built with the software unit, random 32-bit moves, per line ({rate(soft_wide) / 1e6:.2f} M lines/s)",
    soft_wide, wide, "ns", "the x87 build", f"at least 18 M lines/s: "
    f"{'met' if rate(soft_wide) >= 18e6 else '**missed**'}", None, "bench/bulk_bench")
# The mixed file (every syntax, separator and size of move) against the same
# moves written plainly.
mixed = series(lambda r: bulk("mixed file, --jobs 1, 1 core", r))
mixed_plain = series(lambda r: bulk("mixed file's moves plainly, 1 core", r))
row(f"`angles-batch --jobs 1`, the mixed file, per line ({rate(mixed) / 1e6:.2f} M lines/s)",
    mixed, mixed_plain, "ns", "the same moves in plain decimal, one space apart",
    f"at least 15 M lines/s: {'met' if rate(mixed) >= 15e6 else '**missed**'}", None,
    "bench/bulk_bench")
# The floor: the same reads and writes, a fixed line for each line, no move.
floor = series(lambda r: bulk("floor, in-domain, 1 core", r))
row(f"`angles-batch --jobs 1`, in-domain, per line ({rate(j1) / 1e6:.2f} M lines/s), against its floor ({rate(floor) / 1e6:.1f} M lines/s)",
    j1, floor, "ns", "`floor_lines` on the same file (lines found, a fixed 71-byte line written each, "
    "the same read and write sizes)",
    f"at least 35 M lines/s: {'met' if rate(j1) >= 35e6 else '**missed**'}; within 3.5x of the floor",
    lambda x: x <= 3.5, "bench/bulk_bench, bench/floor_lines.c")
row(f"`angles-batch --jobs 1` built with the software unit, in-domain, per line ({rate(soft) / 1e6:.2f} M lines/s)",
    soft, j1, "ns", "the x87 build", f"at least 6 M lines/s: "
    f"{'met' if rate(soft) >= 6e6 else '**missed**'}", None, "bench/bulk_bench")
# --check over the conversion's own output, against that conversion, and the
# status line against a run without it.
check1 = series(lambda r: bulk("check, result lines, --jobs 1, 1 core", r))
check_csv = series(lambda r: bulk("check, CSV rows, --jobs 1, 1 core", r))
check8 = series(lambda r: bulk(f"check, result lines, {eight_jobs}", r))
progress1 = series(lambda r: bulk("--progress, in-domain, --jobs 1", r))
row(f"`angles-batch --check --jobs 1` of its result lines, per line ({rate(check1) / 1e6:.2f} M lines/s)",
    check1, j1, "ns", "the conversion that wrote them", "at most 1x", lambda x: x <= 1.0,
    "bench/bulk_bench")
row(f"`angles-batch --check --jobs 1` of its CSV rows, per line ({rate(check_csv) / 1e6:.2f} M lines/s)",
    check_csv, j1, "ns", "the conversion of the moves", "at most 1x", lambda x: x <= 1.0,
    "bench/bulk_bench")
if eight_count >= 8:
    row(f"`angles-batch --check --jobs 8` on 8 cores, per line ({rate(check8) / 1e6:.1f} M lines/s)",
        check8, j8, "ns", "the conversion on 8 cores", "at most 1x", lambda x: x <= 1.0,
        "bench/bulk_bench")
else:
    not_measured("`angles-batch --check --jobs 8` on 8 cores, per line",
                 "`angles-batch --check --jobs 8`", 8,
                 "the conversion on 8 cores", "at most 1x", "bench/bulk_bench")
row("`angles-batch --progress --jobs 1`, in-domain, per line", progress1, j1, "ns",
    "without the status line", "at most 1.02", lambda x: x <= 1.02, "bench/bulk_bench")
row(f"`angles-batch --explain --jobs 1`, in-domain, per line ({rate(explain) / 1e6:.2f} M lines/s)",
    explain, j1, "ns", "the result lines", f"at least 1 M lines/s: "
    f"{'met' if rate(explain) >= 1e6 else '**missed**'}", None, "bench/bulk_bench")
bulk_text = text("bulk.txt", 1)
if re.search(r"^numpy pipeline, in-domain, 1 core +\d", bulk_text, re.M):
    numpy_ns = series(lambda r: bulk("numpy pipeline, in-domain, 1 core", r))
    differ = re.search(r"lines that differ from angles-batch: (\d+) of (\d+) \(([\d.]+) %\)", bulk_text)
    row(f"`angles-batch --jobs 1`, in-domain, per line", j1, numpy_ns, "ns",
        f"the numpy text pipeline, first {int(numpy_lines):,} lines (differs on {differ.group(3)} % of them)",
        "(comparison)", None, "bench/bulk_bench", larger_is_better=True)
peak8 = series(lambda r: grab("bulk.txt", r"on [\d,-]+: (\d+) KiB for \d+ lines", r))
small8 = series(lambda r: grab("bulk.txt", r"on [\d,-]+: \d+ KiB for \d+ lines, (\d+) KiB", r))
if min(peak8) > 0 and min(small8) > 0:
    # Eight jobs hold their buffers on any number of cores.
    on = "" if eight_count >= 8 else f" (its eight jobs on {eight_count} cores)"
    peak_row(f"peak memory of `angles-batch --jobs 8`, {int(lines):,} lines{on}", peak8, small8,
             "1,000 lines", "within 16 MiB", lambda o, t: abs(o - t) <= 16384, "bench/bulk_bench")

if python == "true":
    many = series(lambda r: 1e9 / (1e6 * grab("python.txt", r"^compute_many, one core: +([\d.]+) M", r)))
    formula = series(lambda r: 1e9 / (1e6 * grab("python.txt", r"^numpy double formula, one core: +([\d.]+) M", r)))
    row(f"Python `compute_many`, one core, per move ({rate(many) / 1e6:.1f} M moves/s; goal at least 200 M: "
        f"{'met' if rate(many) >= 200e6 else '**missed**'})",
        many, formula, "ns", "numpy's double formula on the same array", "at least 4x",
        lambda x: x >= 4, "bench/python_bench.py", larger_is_better=True)
    wide_many = series(lambda r: 1e9 / (1e6 * grab("python.txt", r"^compute_many, random 32-bit moves, one core: ([\d.]+) M", r)))
    row(f"Python `compute_many`, random 32-bit moves, one core, per move ({rate(wide_many) / 1e6:.2f} M moves/s)",
        wide_many, many, "ns", "in-domain moves", f"at least 60 M moves/s: "
        f"{'met' if rate(wide_many) >= 60e6 else '**missed**'}", None, "bench/python_bench.py")
    if four_count >= 4:
        speed = series(lambda r: grab("python.txt", r"^threads=4 against threads=1 on \d cores: ([\d.]+)x", r))
        rows.append(f"| Python `compute_many(threads=4)` on 4 cores against `threads=1` | | | "
                    f"{statistics.median(speed):.2f}x faster (rounds {min(speed):.2f} to {max(speed):.2f}) | at least 3.6x"
                    f"{': met' if statistics.median(speed) >= 3.6 else ': **missed**'} | `bench/python_bench.py` |")
    else:
        not_measured("Python `compute_many(threads=4)` on 4 cores against `threads=1`",
                     "Python's `threads=4`", 4, "", "at least 3.6x", "bench/python_bench.py")
    call = series(lambda r: grab("python.txt", r"^compute_angles call: +([\d.]+) ns", r))
    noop = series(lambda r: grab("python.txt", r"empty call ([\d.]+) ns", r))
    row("Python, a call of `compute_angles`", call, noop, "ns", "an empty extension call with six integers",
        "within 2x", lambda x: x <= 2, "bench/python_bench.py")
    one_move = series(lambda r: grab("python.txt", r"^compute_many call, one move: +([\d.]+) ns", r))
    row("Python, a call of `compute_many` on one move", one_move, noop, "ns",
        "an empty extension call with six integers", "(information: the fixed cost of a call)", None,
        "bench/python_bench.py")

if wasm == "true":
    def wasm_pair(ours, theirs):
        return (series(lambda r: 1e3 / grab("wasm.txt", rf"^  {ours}.* ([\d.]+) M \w+/s", r)),
                series(lambda r: 1e3 / grab("wasm.txt", rf"^  {theirs}.* ([\d.]+) M \w+/s", r)))
    def at_least(lib, millions):
        return f"at least {millions} M moves/s: {'met' if rate(lib) >= millions * 1e6 else '**missed**'}"
    lib, js = wasm_pair(r"computeMany \(WebAssembly", r"Math\.acos formula \(JavaScript")
    row(f"npm `computeMany` in Node, one core, random in-domain moves, into a new array, per move "
        f"({rate(lib) / 1e6:.1f} M moves/s)",
        lib, js, "ns", "a `Math.acos` formula in JavaScript", at_least(lib, 120), None,
        "bench/wasm_bench.mjs", larger_is_better=True)
    lib, js = wasm_pair(r"computeMany into a reused output", r"Math\.acos formula \(JavaScript")
    row(f"npm `computeMany` in Node, one core, random in-domain moves, into one output array given again, "
        f"per move ({rate(lib) / 1e6:.1f} M moves/s)",
        lib, js, "ns", "a `Math.acos` formula in JavaScript", at_least(lib, 120), None,
        "bench/wasm_bench.mjs", larger_is_better=True)
    lib, js = wasm_pair(r"random 32-bit: computeMany", r"random 32-bit: Math\.acos formula")
    row(f"npm `computeMany` in Node, one core, random 32-bit moves, into a new array, per move "
        f"({rate(lib) / 1e6:.1f} M moves/s)",
        lib, js, "ns", "a `Math.acos`/`Math.hypot` formula in JavaScript", "at least 2x", lambda x: x >= 2,
        "bench/wasm_bench.mjs", larger_is_better=True)
    lib, js = wasm_pair(r"random 32-bit: into a reused output", r"random 32-bit: Math\.acos formula")
    row(f"npm `computeMany` in Node, one core, random 32-bit moves, into one output array given again, "
        f"per move ({rate(lib) / 1e6:.1f} M moves/s)",
        lib, js, "ns", "a `Math.acos`/`Math.hypot` formula in JavaScript", "at least 2x", lambda x: x >= 2,
        "bench/wasm_bench.mjs", larger_is_better=True)
    lib, js = wasm_pair(r"mixed file: convertLines", r"mixed file: Math\.acos formula")
    row(f"npm `convertLines` in Node, one core, the mixed file, per line ({rate(lib) / 1e6:.2f} M lines/s)",
        lib, js, "ns", "splitting and reading the lines in JavaScript, then the formula", "(comparison)", None,
        "bench/wasm_bench.mjs", larger_is_better=True)

if page == "true":
    # page_bench prints, per file, "NAME: N lines, X MB, R rounds: drop to
    # download ready min A s, median B s (each round's seconds)".
    page_text = (out / "page.txt").read_text()
    def page_seconds(name):
        m = re.search(rf"^{re.escape(name)}: (\d+) lines, [\d.]+ MB, \d+ rounds: .*\(([\d. ]+)\)$",
                      page_text, re.M)
        if not m:
            sys.exit(f"bench-report: no line for {name} in page.txt")
        return int(m.group(1)), [float(x) for x in m.group(2).split()]
    for name, what, goal_lines, goal_s in (
            ("mixed.txt", "mixed lines (every syntax)", 10**6, 1),
            ("in-domain.txt", "in-domain moves", None, None),
            ("random-32-bit.txt", "random 32-bit moves", 10**6, 0.5),
            ("mixed-large.txt", "mixed lines (every syntax)", 10**7, 5)):
        n, values = page_seconds(name)
        if goal_s is None:
            goal = "(information)"
        elif n != goal_lines:
            goal = f"under {goal_s} s for {goal_lines:,} lines (not judged: {n:,} lines here)"
        else:
            goal = f"under {goal_s} s: {'met' if statistics.median(values) < goal_s else '**missed**'}"
        rows.append(f"| the page in headless Chromium on cores {two}: {n:,} {what} dropped, from the drop "
                    f"to the download being ready | {min(values):.3f} s / {statistics.median(values):.3f} s | "
                    f"(none: the CSV is checked against `angles-batch --csv`) | | {goal} | "
                    f"`web/test/page_bench.mjs` |")

before = (out / "uptime-before.txt").read_text().strip()
after = (out / "uptime-after.txt").read_text().strip()
def cores_text(n):
    return f"{n} core" if n == 1 else f"{n} cores"

eight_text = (f"eight-core runs on cores {eight}" if eight_count >= 8
              else f"the eight-job runs on the {cores_text(eight_count)} {eight}")
four_text = (f", four-core runs on {four}" if four_count >= 4
             else f", Python's four-thread runs on the {cores_text(four_count)} {four}")
print(f"Measured by `scripts/bench-report.sh`{' (QUICK=1: a smoke run, not a measurement)' if quick == '1' else ''} "
      f"on commit {commit}, {cpu}, {cores_text(int(ncores))}; {rounds} rounds; one-core runs on core {one}, "
      f"{eight_text}{four_text if python == 'true' else ''}.")
print()
if skipped:
    print(f"Not measured, as they need more cores than the {eight_count} that {cores_from} "
          f"({eight}): " + "; ".join(skipped) + ". Eight free cores (`CORES=LIST` of eight) "
          "measure every row.")
    print()
print(f"- `uptime` before: `{before}`")
print(f"- `uptime` after: `{after}`")
print()
print("Each cell is min / median over the rounds of a time per item (lower is better) or a peak "
      "memory. The ratio is that of the medians: measured over its comparison for a goal of "
      "\"at most\", the comparison over measured (\"x faster\") for a goal of \"at least\"; "
      "the per-round ratios follow in brackets.")
print()
print("| what | measured | against, in the same round | ratio | goal | from |")
print("|---|---|---|---|---|---|")
for r in rows:
    print(r)
print()
print("Inputs and settings of one round:")
print(f"- `process_bench`: {batches} interleaved batches of {runs} runs of `angles 0 0 0 3 4 0` "
      "and of the C program, median batch per round.")
print(f"- `angles_bench`, `front_end_bench`: Google Benchmark, `--benchmark_min_time={min_time}`, CPU time; "
      "the domain sample takes c, a and b of the small domain in strides of 7, 11 and 13, "
      "in its order or shuffled with a fixed seed; the front end cycles 2^16 lines of random in-domain moves.")
print(f"- `batch_bench`: {int(lines):,} random in-domain moves (starts anywhere in the 24-bit range, "
      f"differences within ±104), best of 3 runs of `angles-batch`; {int(singles):,} runs of `angles`, "
      "one per move, on moves of the same kind.")
print(f"- `bulk_bench`: files of {int(lines):,} random in-domain moves and of {int(lines):,} moves with "
      "every coordinate uniform over 32 bits, best of 3 runs after a warming one, output to /dev/null; "
      f"the numpy pipeline on the first {int(numpy_lines):,} in-domain lines.")
print(f"- the mixed file of `bulk_bench`: {int(lines):,} lines, each field in a syntax of its own (decimal, "
      "a sign, `$ x X 0x 0X`, `%`, `&`, leading zeros), blanks, tabs and commas between them, blanks at "
      "the ends of some lines, a third CR LF; half the moves small, a quarter within ±2^20, an eighth "
      "between 32-bit extremes, an eighth any 32-bit; all accepted.")
if python == "true":
    print(f"- `python_bench.py`: {int(py_moves):,} random in-domain moves and {int(py_wide):,} moves "
          "with every coordinate uniform over 32 bits, as int32 arrays, best of 3.")
if wasm == "true":
    print(f"- `wasm_bench.mjs`: {int(js_moves):,} random in-domain moves, {int(js_moves):,} moves with every "
          f"coordinate uniform over 32 bits (Int32Arrays), {int(js_lines):,} lines of a mixed file (every "
          "accepted syntax, blank and rejected lines) through `convertLines`, best of 3, interleaved.")
if page == "true":
    print(f"- `page_bench.mjs`: {int(page_lines):,} lines in each of three files (mixed, in-domain, "
          f"random 32-bit) and {int(page_large_lines):,} in a fourth (mixed), {rounds} drops of each file "
          f"in turn from disk, in headless Chromium pinned to cores {two}.")
print(f"- The raw output of every run: `{out}/`.")
if page == "true":
    print()
    print(f"The page, `web/test/page_bench.mjs`, from the drop to the download "
          f"being ready (the rows above), as it prints it:")
    print()
    print("```")
    print((out / "page.txt").read_text().rstrip())
    print("```")
EOF
