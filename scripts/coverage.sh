#!/usr/bin/env bash
# Line and branch coverage of src/ by the whole native suite (gcov + gcovr).
# Information, not a gate. Report: build/coverage/coverage.html
set -euo pipefail
cd "$(dirname "$0")/.."
# One build job and one test per core, unless the caller chose otherwise
# (the presets name no job count: CMake 3.25 reads these two variables).
: "${CMAKE_BUILD_PARALLEL_LEVEL:=$(nproc)}" "${CTEST_PARALLEL_LEVEL:=$(nproc)}"
export CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL
cmake --preset coverage
cmake --build --preset coverage
find build/coverage -name '*.gcda' -delete
ctest --preset coverage
gcovr --root . --filter 'src/' --object-directory build/coverage \
  --exclude-unreachable-branches --exclude-throw-branches \
  --html-details build/coverage/coverage.html --print-summary
