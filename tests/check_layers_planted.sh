#!/usr/bin/env bash
# check_layers.sh against faults planted in a copy of the tree: it passes on
# the tree as it is, and each plant makes it fail with the plant's own words.
#   check_layers_planted.sh SOURCE_DIR
set -euo pipefail
root=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
copy=$scratch/tree
check() { bash "$root/tests/check_layers.sh" "$copy"; }
fresh() { rm -rf "$copy"; mkdir -p "$copy"; cp -r "$root/src" "$root/include" "$root/CMakeLists.txt" "$copy/"; }

fresh
check >/dev/null || { echo "check_layers fails on the tree itself" >&2; exit 1; }

# plant FILE LINE EXPECTED: LINE appended to FILE must fail with EXPECTED.
failures=0
plant() {
  fresh
  printf '%s\n' "$2" >>"$copy/$1"
  if out=$(check 2>&1); then
    echo "not caught: $2 in $1" >&2
    failures=$((failures + 1))
  elif ! grep -qF -- "$3" <<<"$out"; then
    echo "caught for another reason: $2 in $1: $out" >&2
    failures=$((failures + 1))
  fi
}
plant src/angles/unit/soft/soft_rounding.cpp '#include "src/angles/plane_angles.h"' \
  'the unit layer includes the computation above it'
plant src/angles/unit/x87/extended_unit_x87.h '#include "angles/direction_angles.h"' \
  'the unit layer includes the computation above it'
plant src/app/coordinate.cpp '#include "angles/stream/batch_stream.h"' \
  'the app layer includes the stream above it'
plant src/stream/batch_chunk.cpp '#include "src/batch/batch_program.h"' \
  'the stream layer includes the programs above it'
plant src/stream/batch_stream.cpp '#include "src/platform/cores.h"' \
  "the platform is the programs' alone"
plant src/bindings/c/angles_c.cpp '#include "src/platform/cores.h"' "the platform is the programs' alone"
plant src/angles/direction_angles.cpp '#include "src/bindings/c/angles_c.cpp"' \
  'the computation layer includes the c above it'
plant src/angles/direction_angles.cpp '#include "angles/plane_angles.h"' \
  'by a public name'
plant src/app/result_line.cpp '#include "decimal_digits.h"' 'not beside it'
plant src/bindings/python/move_array.cpp '#include "src/app/decimal_text.h"' 'neither public nor its own'
plant src/batch/batch_program.cpp '#include "src/stream/chunk_pipeline.h"' \
  'neither public nor its own nor the platform'
# The same folder on a public path, however it is written.
plant src/batch/CMakeLists.txt 'target_include_directories(angles_batch PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})' \
  'on a public include path'
plant src/app/CMakeLists.txt 'target_include_directories(angles_app INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src/app>)' 'on a public include path'
plant src/stream/CMakeLists.txt 'target_include_directories(angles_stream SYSTEM PUBLIC ../..)' \
  'on a public include path'
plant src/angles/CMakeLists.txt 'set_property(TARGET angles_lib APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${PROJECT_SOURCE_DIR}")' \
  'on a public include path'
# A private path stays allowed.
fresh
printf '%s\n' 'target_include_directories(angles_batch PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})' \
  >>"$copy/src/batch/CMakeLists.txt"
check >/dev/null || { echo "a private include path was refused" >&2; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "check_layers: every planted fault caught"
exit "$failures"
