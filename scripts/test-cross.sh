#!/usr/bin/env bash
# The CPUs without an x87, under qemu-user: 64-bit ARM Linux and s390x Linux
# (big-endian). Each builds with the software model of the extended unit and
# runs the whole suite through CTest's emulator, which includes comparing its
# whole domain with the x87 build's dump. Expects the native build in
# build/release (scripts/test-all.sh makes it first).
set -euo pipefail
cd "$(dirname "$0")/.."
step() { printf '\n==== %s ====\n' "$*"; }

step "the x87 build's whole domain, the reference for the other CPUs"
if [ ! build/release/domain.txt -nt build/release/tests/domain_dump ]; then
  build/release/tests/domain_dump > build/release/domain.txt
fi
tail -n 1 build/release/domain.txt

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
