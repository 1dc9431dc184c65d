#!/usr/bin/env bash
# The project's habits: formatting, lint, the whole suite under AddressSanitizer
# and UBSan, every fuzz target for a bounded time, the benchmarks once, and
# the coverage of src/. Runs by itself from a fresh clone: it configures or
# builds everything it reads.
#   FUZZ_SECONDS   seconds per fuzz target (default 60; 30 on a machine of
#                  two cores or fewer, which keeps the whole test command
#                  within its time there)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step.sh
default_fuzz_seconds=60
[ "$(nproc)" -le 2 ] && default_fuzz_seconds=30
fuzz_seconds=${FUZZ_SECONDS:-$default_fuzz_seconds}

sources() { find include src tests bench fuzz \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | sort; }

step "clang-format"
sources | xargs clang-format --dry-run --Werror
echo "formatted"

step "clang-tidy on src/"
# Each file with the compile commands of a build that compiles it: the
# release build for most; for the bindings, a build configured with the
# Python extension (as setup.py configures it) and the WebAssembly build.
# Configuring is enough: the only generated header is written then.
cmake --preset release >/dev/null
python_db=build/tidy-python
cmake -S . -B "$python_db" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DANGLES_BUILD_TESTS=OFF -DANGLES_BUILD_PYTHON=ON \
  -DANGLES_STATIC_PROGRAM=OFF -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --preset wasm >/dev/null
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
# Beside the x87's, the software unit's angles-batch (the software preset's,
# built the same way; up to date already after that suite).
cmake --preset software >/dev/null
cmake --build --preset software --target angles-batch
build/bench/bench/bulk_bench --lines 100000 --numpy-lines 20000 --dir build/bench \
  --floor build/bench/bench/floor_lines \
  build/bench/angles-batch build/software/angles-batch

step "coverage of src/ (information, not a gate; also runs the suite unoptimised)"
bash scripts/coverage.sh
