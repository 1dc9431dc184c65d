#!/usr/bin/env bash
# The web page's test: builds what it needs (the native programs that are its
# oracle when they are missing, the WebAssembly package, the page's copy of
# the package), installs the test's driver from its lock file, and runs the
# page in headless Chromium under Node's test runner.
#
# Environment: ANGLES_PROGRAM and ANGLES_BATCH_PROGRAM (default
# build/release/angles and build/release/angles-batch),
# ANGLES_SOFT_BATCH_PROGRAM (default build/software/angles-batch), CHROMIUM
# (default /usr/bin/chromium).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step.sh

: "${ANGLES_PROGRAM:=build/release/angles}" "${ANGLES_BATCH_PROGRAM:=build/release/angles-batch}"
: "${ANGLES_SOFT_BATCH_PROGRAM:=build/software/angles-batch}"
if [ ! -x "$ANGLES_PROGRAM" ] || [ ! -x "$ANGLES_BATCH_PROGRAM" ]; then
  step "the native programs"
  cmake --preset release
  cmake --build --preset release --target angles angles-batch
fi
# The software unit's angles-batch, whose explanations are the package's.
if [ ! -x "$ANGLES_SOFT_BATCH_PROGRAM" ]; then
  step "angles-batch of the software unit"
  cmake --preset software
  cmake --build --preset software --target angles-batch
fi
ANGLES_PROGRAM=$(realpath "$ANGLES_PROGRAM")
ANGLES_BATCH_PROGRAM=$(realpath "$ANGLES_BATCH_PROGRAM")
ANGLES_SOFT_BATCH_PROGRAM=$(realpath "$ANGLES_SOFT_BATCH_PROGRAM")
export ANGLES_PROGRAM ANGLES_BATCH_PROGRAM ANGLES_SOFT_BATCH_PROGRAM

step "the WebAssembly package, and the page's copy of it"
cmake --preset wasm
cmake --build --preset wasm --target angles_wasm
node web/build.mjs build/wasm/npm

step "the page in headless Chromium"
cd web/test
# From the lock; a cached tarball is used without asking the registry.
npm ci --prefer-offline --no-audit --no-fund --loglevel=error
node --test --test-timeout=240000 page.test.mjs
