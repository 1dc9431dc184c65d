#!/bin/sh
# Writes this build's whole domain dump (through the emulator on a cross
# build) and checks it against the digests committed for its unit: the last
# line (the move count and the digest of every move's angles) first, then the
# SHA-256 of every byte of the dump, each pair's distance, degree value and
# angle included, so that equal digests mean equal dumps.
#   check_domain_dump.sh <digests file> <unit> <output> <command...>
set -eu
digests=$1
unit=$2
output=$3
shift 3
expected_tail=$(sed -n 's/^tail //p' "$digests")
expected_sha=$(awk -v unit="$unit" '$1 == unit { print $2 }' "$digests")
if [ -z "$expected_tail" ] || [ -z "$expected_sha" ]; then
  echo "$digests holds no digests for the $unit unit" >&2
  exit 1
fi
"$@" </dev/null >"$output"
tail=$(tail -n 1 "$output")
sha=$(sha256sum "$output" | cut -d ' ' -f 1)
echo "$output: $tail"
echo "SHA-256 $sha"
if [ "$tail" != "$expected_tail" ]; then
  echo "the moves differ: expected '$expected_tail'" >&2
  exit 1
fi
if [ "$sha" != "$expected_sha" ]; then
  echo "the dump differs from the $unit unit's (SHA-256 $expected_sha): compare it with" \
       "another build's dump, scripts/compare-domain-dumps.py shows the pairs" >&2
  exit 1
fi
echo "the whole dump is the $unit unit's"
