#!/usr/bin/env bash
# Writes tests/data/unit_vectors.txt: cases of the software model of the
# extended unit with the x87's answers, for soft_unit_vectors_test to replay on
# CPUs without an x87. Needs an x86 host; uses the native release build.
#   scripts/generate-unit-vectors.sh [seed]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step.sh
seed=${1:-20261222}
cmake --preset release >/dev/null
cmake --build --preset release --target unit_vector_generator
build/release/tests/unit_vector_generator "$seed" > tests/data/unit_vectors.txt
echo "tests/data/unit_vectors.txt: $(grep -vc '^#' tests/data/unit_vectors.txt) cases," \
  "$(wc -c < tests/data/unit_vectors.txt) bytes"
