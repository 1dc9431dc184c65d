#!/usr/bin/env bash
# The whole suite: installs what the tests need (only when missing), then
# builds and runs every configuration the project is tested in, and ends with
# one line counting the tests of all suites (passed, failed, skipped).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step.sh

bash scripts/install-test-deps.sh

mkdir -p build
log=build/test-all.log

{
  # Each build's suite writes its domain dump once (build/PRESET/domain.txt)
  # and checks it against the committed digest; the comparisons below read
  # those files.
  step "native x86-64: build and test"
  cmake --preset release
  cmake --build --preset release
  ctest --preset release

  step "native x86-64 with the software unit: build and test"
  cmake --preset software
  cmake --build --preset software
  ctest --preset software

  step "the whole domain: the x87 against the software unit, pair by pair"
  python3 scripts/compare-domain-dumps.py build/release/domain.txt build/software/domain.txt

  step "native x86-64 with Clang and the x87 unit: build and test"
  cmake --preset clang-x87
  cmake --build --preset clang-x87
  ctest --preset clang-x87

  step "the software unit with every portable fallback: build, unit vectors, table, domain"
  cmake --preset portable
  cmake --build --preset portable
  ctest --preset portable

  bash scripts/test-platforms.sh
  bash scripts/test-cross.sh
  # The interfaces for other languages, each against the native programs;
  # before the packages, which take the wheel and the npm package from their
  # builds.
  bash scripts/test-python.sh
  bash scripts/test-rust.sh
  bash scripts/test-go.sh
  bash scripts/test-sql.sh
  bash scripts/test-java.sh
  bash scripts/test-dotnet.sh
  bash scripts/test-wasm.sh
  bash scripts/test-web.sh
  bash scripts/test-packages.sh
  bash scripts/test-quality.sh
} 2>&1 | tee "$log"

# Every suite passed (any failure stops the run above); count their tests
# from the closing lines of CTest, pytest and Node's test runner (TAP):
#   CTest   "100% tests passed, 0 tests failed out of N", where N includes the
#           tests listed below it as "NUMBER - NAME (Skipped)"
#   pytest  "N passed, M skipped in ..." (-q), and the Rust and Go scripts'
#           "N passed, 0 failed, M skipped"
#   Node    "# pass N" and "# skipped M"
#   pg_regress " All N tests passed. "
read -r passed skipped < <(awk '
  /^100% tests passed, 0 tests failed out of [0-9]+$/ { ran += $NF; next }
  /^[ \t]*[0-9]+ - .* \(Skipped\)$/ { ctest_skipped++; next }
  /^[0-9]+ passed([, ]|$)/ {
    ran += $1
    if (match($0, /[0-9]+ skipped/)) other_skipped += substr($0, RSTART, RLENGTH) + 0
    next
  }
  /^# pass [0-9]+$/ { ran += $3; next }
  /^# skipped [0-9]+$/ { other_skipped += $3; next }
  /^ All [0-9]+ tests passed\. *$/ { ran += $2; next }
  END { print ran - ctest_skipped, ctest_skipped + other_skipped }' "$log")
step "all suites passed"
echo "tests: ${passed} passed, 0 failed, ${skipped} skipped"
