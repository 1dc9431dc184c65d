#!/bin/sh
# Writes this build's domain dump (through the emulator on a cross build) and
# compares it with another build's: the per-pair angles and the digest of
# every move must be equal.
#   check_domain_dump.sh <reference dump> <compare script> <output> <command...>
set -eu
reference=$1
compare=$2
output=$3
shift 3
if [ ! -f "$reference" ]; then
  echo "no reference dump $reference: write it with the x87 build's domain_dump" \
       "(scripts/test-cross.sh does)" >&2
  exit 1
fi
"$@" > "$output"
python3 "$compare" "$reference" "$output"
