# Sourced by the scripts that hold the C test programs' output against one
# of the programs'. Reads their common arguments from the positional
# parameters:
#   <moves table> <program> <C test program>... [-- <emulator>...]
# and sets `moves`, `reference` (the program) and `c_tests`, leaving the
# emulator (none, or Wine for the Windows build) as "$@" to start every
# program with; makes `scratch`, a directory removed on exit, named after
# `scratch_name`.
moves=$1
reference=$2
shift 2
c_tests=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  c_tests="$c_tests $1"
  shift
done
[ $# -gt 0 ] && shift
scratch=$(mktemp -d "${TMPDIR:-/tmp}/angles-c-${scratch_name:?}.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# same_bytes WANT GOT SAME DIFFER: says SAME when the two files hold the same
# bytes; else says DIFFER on standard error, shows the start of their
# differences there (a CR shown as \r) and fails.
same_bytes() {
  if cmp -s "$1" "$2"; then
    echo "$3"
    return 0
  fi
  echo "$4" >&2
  diff "$1" "$2" | sed "s/\r\$/\\\\r/" | head -n 40 | head -c 4000 >&2
  return 1
}
