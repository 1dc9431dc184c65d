#!/usr/bin/env bash
# The project's habits: formatting, lint, the whole suite under AddressSanitizer
# and UBSan, every fuzz target for a bounded time, and the benchmarks once.
#   FUZZ_SECONDS   seconds per fuzz target (default 60; 20 on a machine of
#                  two cores or fewer, which keeps the whole test command
#                  within its time there; the coverage step is left out
#                  there too unless ANGLES_COVERAGE_ANYWAY is set)
set -euo pipefail
cd "$(dirname "$0")/.."
# One build job and one test per core, unless the caller chose otherwise
# (the presets name no job count: CMake 3.25 reads these two variables).
: "${CMAKE_BUILD_PARALLEL_LEVEL:=$(nproc)}" "${CTEST_PARALLEL_LEVEL:=$(nproc)}"
export CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL
. scripts/step.sh
default_fuzz_seconds=60
[ "$(nproc)" -le 2 ] && default_fuzz_seconds=20
fuzz_seconds=${FUZZ_SECONDS:-$default_fuzz_seconds}

sources() { find include src tests bench fuzz \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | sort; }

step "clang-format"
sources | xargs clang-format --dry-run --Werror
echo "formatted"

step "clang-tidy on src/"
cmake --preset release >/dev/null
# Each file with the compile commands of a build that compiles it: the
# release build for most, and for the bindings the builds their suites made
# before this step (the Python extension's by pip, the WebAssembly module's).
python_db=$(find build/python-package -path '*/cmake/compile_commands.json' -printf '%h\n' | head -n 1)
[ -n "$python_db" ] && [ -f build/wasm/compile_commands.json ] || {
  echo "clang-tidy needs the builds of scripts/test-python.sh and scripts/test-wasm.sh" >&2
  exit 1
}
tidy_jobs=build/tidy-jobs.txt
find src -name '*.cpp' ! -name '*windows*' | sort | while read -r source; do
  case $source in
    src/bindings/python/*) printf '%s %s\n' "$python_db" "$source" ;;
    src/bindings/wasm/*) printf '%s %s\n' build/wasm "$source" ;;
    *) printf '%s %s\n' build/release "$source" ;;
  esac
done >"$tidy_jobs"
# One pass, a file per job on every core; xargs fails if any file does.
tidy_status=0
xargs -P "$CMAKE_BUILD_PARALLEL_LEVEL" -L 1 sh -c 'clang-tidy -p "$0" --quiet "$1"' \
  <"$tidy_jobs" >build/tidy.log 2>&1 || tidy_status=$?
{ grep -v 'warnings generated' build/tidy.log || true; }
[ "$tidy_status" -eq 0 ]
echo "clean"

step "sanitizers: the whole suite under AddressSanitizer and UBSan"
# (Built at -O1 with line tables only: the instrumented build of the whole
# tree is the longest build of the command, twice as long at -O2 with full
# debug information, and the reports keep their file and line.)
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize

step "ThreadSanitizer: angles-batch's workers and the engine's shared table"
cmake --preset tsan
cmake --build --preset tsan
ctest --preset tsan

step "fuzzing: ${fuzz_seconds} s per target"
cmake --preset fuzz
cmake --build --preset fuzz
for target in parse_coordinate split_command_line front_end batch; do
  work=$(mktemp -d)
  cp fuzz/corpus/$target/* "$work"/
  max_len=4096
  [ "$target" = parse_coordinate ] && max_len=300
  # Room for lines past the 4096-byte bound.
  [ "$target" = batch ] && max_len=12000
  echo "-- fuzz_$target"
  status=0
  build/fuzz/fuzz/fuzz_$target -max_total_time="$fuzz_seconds" -max_len="$max_len" \
    -print_final_stats=1 -artifact_prefix="$work/" "$work" >"$work/log" 2>&1 || status=$?
  grep -E '^(Done|stat::number_of_executed_units)|ERROR|SUMMARY' "$work/log" || true
  if [ "$status" -ne 0 ]; then
    echo "fuzz_$target failed (status $status):"
    tail -n 40 "$work/log"
    ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* 2>/dev/null || true
    exit 1
  fi
  rm -rf "$work"
done

step "benchmarks: each once, briefly"
cmake --preset bench
cmake --build --preset bench
build/bench/bench/angles_bench --benchmark_min_time=0.01
build/bench/bench/process_bench build/bench/angles build/bench/bench/minimal_line 3 20
build/bench/bench/batch_bench build/bench/angles build/bench/angles-batch 100000 100 build/bench
build/bench/bench/bulk_bench --lines 100000 --numpy-lines 20000 --dir build/bench build/bench/angles-batch build/bench-software/angles-batch

step "coverage of src/ (information, not a gate; also runs the suite unoptimised)"
# On two cores or fewer the whole test command would pass its 45 minutes
# with this step (about 3.5 minutes there, measured), which gates nothing: it runs
# where there are more cores, and by itself as scripts/coverage.sh.
if [ "$(nproc)" -le 2 ] && [ -z "${ANGLES_COVERAGE_ANYWAY:-}" ]; then
  echo "skipped on $(nproc) cores (ANGLES_COVERAGE_ANYWAY=1 runs it)"
else
  bash scripts/coverage.sh
fi
