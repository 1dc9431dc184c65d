#!/bin/sh
# The C interface against the angles program: for every move of the table,
# the program (one run per move, the six texts as its arguments) and each C
# test program (--lines, all moves in one run) must write the same bytes.
#   check_c_lines.sh <moves table> <angles program> <C test program>... [-- <emulator>...]
# The emulator, when given, starts every program (Wine for the Windows build).
set -eu
scratch_name=lines
. "$(dirname "$0")/c_checks.sh"
program=$reference

# Word splitting of each line gives the arguments; no text holds a blank, and
# no pattern is expanded.
set -f
grep -v '^#' "$moves" | while IFS= read -r line; do
  # shellcheck disable=SC2086 # the six texts are separate words
  "$@" "$program" $line </dev/null >>"$scratch/program.out"
done
count=$(grep -vc '^#' "$moves")
lines=$(wc -l <"$scratch/program.out")
# A table that gives no line at all would compare nothing.
[ "$lines" -gt 0 ] || { echo "no result lines from $program" >&2; exit 1; }

status=0
for c_test in $c_tests; do
  grep -v '^#' "$moves" | "$@" "$c_test" --lines >"$scratch/c.out"
  same_bytes "$scratch/program.out" "$scratch/c.out" \
    "$(basename "$c_test"): $count moves, $lines result lines, the same bytes as $program" \
    "$(basename "$c_test") and $program differ:" || status=1
done
exit "$status"
