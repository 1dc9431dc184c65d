#!/usr/bin/env bash
# The CPUs without an x87, under qemu-user: 64-bit ARM Linux and s390x Linux
# (big-endian). Each builds with the software model of the extended unit and
# runs the whole suite through CTest's emulator, which includes checking its
# whole domain dump against the committed digest of the software unit's.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step.sh
# The s390x MPFR lives under build/deps/, which a fresh clone has not got.
bash scripts/install-test-deps.sh

for target in aarch64 s390x; do
  step "${target} Linux (software unit, under qemu-${target}): build and test"
  cmake --preset "$target"
  cmake --build --preset "$target"
  ctest --preset "$target"
done

step "the same model on a little-endian and a big-endian CPU"
# Every byte of the dumps, the 80-bit degree values included.
cmp build/aarch64/domain.txt build/s390x/domain.txt
echo "ARM64 and s390x domain dumps identical"
