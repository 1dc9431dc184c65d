#!/bin/sh
# The C interface against the angles program: for every move of the table,
# the program (one run per move, the six texts as its arguments) and each C
# test program (--lines, all moves in one run) must write the same bytes.
#   check_c_lines.sh <moves table> <angles program> <C test program>... [-- <emulator>...]
# The emulator, when given, starts every program (Wine for the Windows build).
set -eu
moves=$1
program=$2
shift 2
c_tests=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  c_tests="$c_tests $1"
  shift
done
[ $# -gt 0 ] && shift
scratch=$(mktemp -d "${TMPDIR:-/tmp}/angles-c-lines.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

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
  if cmp -s "$scratch/program.out" "$scratch/c.out"; then
    echo "$(basename "$c_test"): $count moves, $lines result lines, the same bytes as $program"
  else
    echo "$(basename "$c_test") and $program differ:" >&2
    diff "$scratch/program.out" "$scratch/c.out" | sed "s/\r\$/\\\\r/" | head -n 40 >&2
    status=1
  fi
done
exit "$status"
