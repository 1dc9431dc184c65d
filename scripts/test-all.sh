#!/usr/bin/env bash
# The whole suite: installs what the tests need (only when missing), then
# builds and runs every configuration the project is tested in, and ends with
# one line counting the CTest tests of all configurations.
set -euo pipefail
cd "$(dirname "$0")/.."
# One build job and one test per core, unless the caller chose otherwise
# (the presets name no job count: CMake 3.25 reads these two variables).
: "${CMAKE_BUILD_PARALLEL_LEVEL:=$(nproc)}" "${CTEST_PARALLEL_LEVEL:=$(nproc)}"
export CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL

bash scripts/install-test-deps.sh

mkdir -p build
log=build/test-all.log
. scripts/step.sh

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
  bash scripts/test-wasm.sh
  bash scripts/test-web.sh
  bash scripts/test-packages.sh
  bash scripts/test-quality.sh
} 2>&1 | tee "$log"

# Every suite passed (any failure stops the run above); count their tests:
# CTest's, pytest's and Node's test runner's closing lines.
passed=$(sed -n -e 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' \
  -e 's/^\([0-9][0-9]*\) passed[, ].*$/\1/p' \
  -e 's/^# pass \([0-9][0-9]*\)$/\1/p' "$log" |
  awk '{ sum += $1 } END { print sum + 0 }')
step "all suites passed"
echo "tests: ${passed} passed, 0 failed"
