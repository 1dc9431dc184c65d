#!/usr/bin/env bash
# Line and branch coverage of src/ by the whole native suite (gcov + gcovr).
# Information, not a gate. Report: build/coverage/coverage.html
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step.sh
cmake --preset coverage
cmake --build --preset coverage
find build/coverage -name '*.gcda' -delete
ctest --preset coverage
gcovr --root . --filter 'src/' --object-directory build/coverage \
  --exclude-unreachable-branches --exclude-throw-branches \
  --html-details build/coverage/coverage.html --print-summary
