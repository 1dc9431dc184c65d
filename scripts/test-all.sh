#!/usr/bin/env bash
# The whole suite: installs what the tests need (only when missing), then
# builds and runs every configuration the project is tested in, and ends with
# one line counting the CTest tests of all configurations.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-test-deps.sh

mkdir -p build
log=build/test-all.log
step() { printf '\n==== %s ====\n' "$*"; }

{
  step "native x86-64: build and test"
  cmake --preset release
  cmake --build --preset release
  ctest --preset release -j "$(nproc)"

  step "native x86-64 with the software unit: build and test"
  cmake --preset software
  cmake --build --preset software
  ctest --preset software -j "$(nproc)"

  step "the whole domain: the x87 against the software unit"
  build/release/tests/domain_dump > build/release/domain.txt
  build/software/tests/domain_dump > build/software/domain.txt
  python3 scripts/compare-domain-dumps.py build/release/domain.txt build/software/domain.txt

  bash scripts/test-platforms.sh
  bash scripts/test-cross.sh
  bash scripts/test-packages.sh
  bash scripts/test-quality.sh
} 2>&1 | tee "$log"

# Every suite passed (any failure stops the run above); count their tests.
passed=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$log" |
  awk '{ sum += $1 } END { print sum + 0 }')
step "all suites passed"
echo "tests: ${passed} passed, 0 failed"
