#!/usr/bin/env bash
# Random wide planes through the integer decision of the whole degree and the
# 80-bit sequence, far more of them than whole_degree_test takes: prints the
# planes, the share left to the sequence and every mismatch (status 1 if any).
#   scripts/sweep-whole-degree.sh [PRESET] [PLANES] [THREADS] [SEED]
# defaults: release, 10^10 planes, 6 threads, seed 1. Run at low priority on
# a shared machine: nice -n 10 scripts/sweep-whole-degree.sh
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
planes=${2:-10000000000}
threads=${3:-6}
seed=${4:-1}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target whole_degree_sweep -j3 >/dev/null
start=$(date +%s)
"build/$preset/tests/whole_degree_sweep" "$planes" "$threads" "$seed"
status=$?
echo "seconds: $(($(date +%s) - start)) on $threads threads"
exit $status
