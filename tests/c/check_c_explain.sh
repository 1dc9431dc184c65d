#!/bin/sh
# The C interface's explanations against angles-batch --explain: for every
# move of the table, angles_explain (each C test program with --explain, all
# moves in one run) and angles-batch --explain (its move objects; it writes a
# "rejected" object where the C program writes nothing) give the same bytes.
#   check_c_explain.sh <moves table> <angles-batch> <C test program>... [-- <emulator>...]
set -eu
scratch_name=explain
. "$(dirname "$0")/c_checks.sh"
batch=$reference

# Rejected lines make the status 1; what counts is the output.
grep -v '^#' "$moves" >"$scratch/moves"
status=0
"$@" "$batch" --explain "$scratch/moves" >"$scratch/batch.all" 2>/dev/null || status=$?
[ "$status" -le 1 ] || { echo "$batch --explain ended with status $status" >&2; exit 1; }
grep '^{"kind":"move",' "$scratch/batch.all" >"$scratch/batch.out" || true
count=$(wc -l <"$scratch/batch.out")
all=$(wc -l <"$scratch/moves")
[ "$count" -gt 0 ] && [ "$count" -lt "$all" ] || {
  echo "$count move objects from $all lines: the table should hold both kinds" >&2
  exit 1
}

status=0
for c_test in $c_tests; do
  "$@" "$c_test" --explain <"$scratch/moves" >"$scratch/c.out"
  same_bytes "$scratch/batch.out" "$scratch/c.out" \
    "$(basename "$c_test"): $count explanations, the same bytes as angles-batch --explain" \
    "$(basename "$c_test") and angles-batch --explain differ:" || status=1
done
exit "$status"
