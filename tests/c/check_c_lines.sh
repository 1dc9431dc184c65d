#!/bin/sh
# The C interface against the angles program: for every move of the table,
# the program (one run per move, the six texts as its arguments) and the C
# test program (--lines, all moves in one run) must write the same bytes.
#   check_c_lines.sh <moves table> <C test program> <angles program> [emulator...]
# The emulator, when given, starts both programs (Wine for the Windows build).
set -eu
moves=$1
c_test=$2
program=$3
shift 3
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
grep -v '^#' "$moves" | "$@" "$c_test" --lines >"$scratch/c.out"

if ! cmp -s "$scratch/program.out" "$scratch/c.out"; then
  echo "the C interface and $program differ:" >&2
  diff "$scratch/program.out" "$scratch/c.out" | sed "s/\r\$/\\\\r/" | head -n 40 >&2
  exit 1
fi
lines=$(wc -l <"$scratch/c.out")
# A table that gives no line at all would compare nothing.
[ "$lines" -gt 0 ] || { echo "no result lines" >&2; exit 1; }
echo "$count moves, $lines result lines: the same bytes as $program"
