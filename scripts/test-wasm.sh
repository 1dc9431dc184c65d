#!/usr/bin/env bash
# WebAssembly (emscripten, software unit): the wasm preset's suite under Node
# through CTest's emulator (the replayed unit vectors, the angles' tables
# through the library, the whole domain dump against the committed digest),
# then the npm package: `npm pack`, and its tests with Node's test runner
# against the native angles and angles-batch (built here if missing).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step.sh

step "WebAssembly (software unit, under Node): build and test"
cmake --preset wasm
cmake --build --preset wasm
ctest --preset wasm

step "the native programs the package is compared with"
# Brought up to date (and configured first in a fresh tree), so that the
# package is never compared with the programs of another commit. The
# software unit's angles-batch gives the package's own explanations (the
# x87's arc cosine may differ in its last bits).
[ -f build/release/CMakeCache.txt ] || cmake --preset release >/dev/null
cmake --build --preset release --target angles angles-batch
[ -f build/software/CMakeCache.txt ] || cmake --preset software >/dev/null
cmake --build --preset software --target angles-batch

step "the npm package: pack"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/wasm/CMakeCache.txt)
tarball=build/wasm/angles-$version.tgz
rm -f "$tarball"
(cd build/wasm/npm && npm pack --pack-destination .. --loglevel=warn >/dev/null)
echo "$tarball: $(stat -c %s "$tarball") bytes"

step "the npm package: node --test"
ANGLES_NPM_DIR=$PWD/build/wasm/npm \
  ANGLES_NPM_TARBALL=$PWD/$tarball \
  ANGLES_PROGRAM=$PWD/build/release/angles \
  ANGLES_BATCH_PROGRAM=$PWD/build/release/angles-batch \
  ANGLES_SOFT_BATCH_PROGRAM=$PWD/build/software/angles-batch \
  node --test --test-reporter=tap npm/test/*.test.js
