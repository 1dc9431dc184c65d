#!/usr/bin/env bash
# The two extended units side by side: angles_bench of the x87 build and of
# the software build, back to back, with the ratios of computeAngles,
# arcCosine and the arctangent; then the whole process built with the
# software unit against the minimal C program (process_bench).
#   scripts/bench-units.sh [batches] [runs per batch]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step.sh
batches=${1:-21}
runs=${2:-200}
for preset in bench bench-software; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" >/dev/null
done
filter='BM_(ComputeAngles|ArcCosine|ArcTangentOfTheUnit)$'
for preset in bench bench-software; do
  build/$preset/bench/angles_bench --benchmark_filter="$filter" --benchmark_min_time=0.5 \
    --benchmark_format=csv 2>/dev/null | grep '^"BM_' > "build/$preset/units.csv"
done
echo "in-process, ns per call: x87, software, ratio (goal for computeAngles: at most 2)"
join -t, <(cut -d, -f1,3 build/bench/units.csv | sort) <(cut -d, -f1,3 build/bench-software/units.csv | sort) |
  awk -F, '{ gsub(/"/, "", $1); printf "  %-28s %8.1f %8.1f %6.2f\n", $1, $2, $3, $3 / $2 }'
echo "the program with the software unit against the minimal C program (goal: at most 1.10)"
build/bench/bench/process_bench build/bench-software/angles build/bench/bench/minimal_line \
  "$batches" "$runs"
