#!/bin/sh
# docs/c.md as a reader takes it: installs the build into a fresh prefix,
# saves the page's example program as main.c, and runs the page's build
# commands on it as they stand. The page marks what it means by an HTML
# comment on the line before a fenced block:
#   <!-- tests/c/check_c_example.sh: program -->  the example (exactly one)
#   <!-- tests/c/check_c_example.sh: output -->   what it prints (exactly one)
#   <!-- tests/c/check_c_example.sh: run -->      commands that build and run
#                                                 it (one or more), with PREFIX
#                                                 the install's prefix
# Each run block runs under sh -eu in a directory of its own holding main.c,
# with nothing in LD_LIBRARY_PATH, and must print the output shown: its first
# line with CR LF (as the page says), the rest with LF; the first line must
# be what the installed angles prints for the same move. Built as pkg-config
# says and nothing more, the program must not start, with the loader's
# message the page shows. And the reference's signatures (its other c
# blocks) must be the installed header's declarations, all of them.
#   check_c_example.sh <build dir> <docs/c.md> <scratch dir> <major version>
set -eu
build=$1
page=$2
scratch=$3
major=$4
rm -rf "$scratch"
mkdir -p "$scratch/blocks"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
# The page's commands run as a reader's would: the loader path and the
# pkg-config path are theirs to give.
unset LD_LIBRARY_PATH PKG_CONFIG_PATH

# The blocks of one role, each into SCRATCH/blocks/ROLE-N (the fence's indentation, in a
# list item, taken off every line); prints how many.
extract() {
  awk -v want="<!-- tests/c/check_c_example.sh: $1 -->" -v out="$scratch/blocks/$1" -v page="$page" '
    function strip(text) { sub(/^[ \t]+/, "", text); return text }
    inside {
      if (strip($0) ~ /^```/) { inside = 0; close(file); next }
      line = $0
      if (substr(line, 1, indent) ~ /^[ \t]*$/) line = substr(line, indent + 1)
      print line > file
      next
    }
    armed {
      armed = 0
      if (strip($0) !~ /^```/) {
        printf "%s:%d: no fenced block after %s\n", page, NR, want > "/dev/stderr"
        exit 2
      }
      match($0, /^[ \t]*/)
      indent = RLENGTH
      file = out "-" ++count
      printf "" > file
      inside = 1
      next
    }
    strip($0) == want { armed = 1 }
    END {
      if (inside) { printf "%s: a marked block is never closed\n", page > "/dev/stderr"; exit 2 }
      print count + 0
    }' "$page"
}

programs=$(extract program)
outputs=$(extract output)
runs=$(extract run)
if [ "$programs" -ne 1 ] || [ "$outputs" -ne 1 ] || [ "$runs" -lt 1 ]; then
  echo "$page: $programs program, $outputs output and $runs run blocks marked;" \
    "one, one and at least one expected" >&2
  exit 1
fi

# The output shown, as bytes: CR LF after its first line.
expected=$scratch/expected.out
awk 'NR == 1 { printf "%s\r\n", $0; next } { print }' "$scratch/blocks/output-1" >"$expected"

# The first line is the program's: the move it shows, given to angles.
move=$(sed -n '1s/^\[\(-\{0,1\}[0-9]*\),\(-\{0,1\}[0-9]*\),\(-\{0,1\}[0-9]*\)\] => \[\(-\{0,1\}[0-9]*\),\(-\{0,1\}[0-9]*\),\(-\{0,1\}[0-9]*\)\]:.*/\1 \2 \3 \4 \5 \6/p' \
  "$scratch/blocks/output-1")
if [ -z "$move" ]; then
  echo "$page: the output shown does not start with a result line" >&2
  exit 1
fi
# shellcheck disable=SC2086 # the six coordinates are separate words
"$prefix/bin/angles" $move >"$scratch/angles.out"
head -n 1 "$expected" | cmp -s - "$scratch/angles.out" || {
  echo "$page: the output shown starts with a line angles does not print:" >&2
  od -c "$scratch/angles.out" >&2
  exit 1
}

# Built as pkg-config says and nothing more, it does not start.
plain=$scratch/plain
mkdir "$plain"
cp "$scratch/blocks/program-1" "$plain/main.c"
# shellcheck disable=SC2046 # the flags are separate words
(cd "$plain" && PKG_CONFIG_PATH=$prefix/lib/pkgconfig && export PKG_CONFIG_PATH &&
  cc -std=c99 -o main main.c $(pkg-config --cflags --libs angles-c))
if (cd "$plain" && ./main >out 2>err); then
  echo "a program linked with pkg-config alone started without a loader path" >&2
  exit 1
fi
grep -q "libangles_c.so.$major: cannot open shared object file" "$plain/err" || {
  echo "a program without a loader path did not fail as the page says:" >&2
  cat "$plain/err" >&2
  exit 1
}

# The declarations of C text, one a line, whitespace squeezed: those of
# angles_ functions.
declarations() {
  tr '\n' ' ' | tr -s ' \t' ' ' | tr ';' '\n' | sed 's/^ *//; s/ *$//' | grep 'angles_[a-z_]*(' |
    sort
}
# The header as a compiler sees it, without its comments and export marks.
cc -E -P -x c -I"$prefix/include" "$prefix/include/angles/angles.h" |
  sed 's/__attribute__((visibility("default")))//g' | declarations >"$scratch/header.txt"
# The page's c blocks but the example.
awk '
  /^```c$/ && previous !~ /check_c_example.sh: program/ { inside = 1; previous = $0; next }
  inside && /^```/ { inside = 0 }
  inside { print }
  { previous = $0 }' "$page" | declarations >"$scratch/page.txt"
if [ ! -s "$scratch/header.txt" ] || ! cmp -s "$scratch/header.txt" "$scratch/page.txt"; then
  echo "the signatures of $page are not those of the installed angles.h (< header, > page):" >&2
  diff "$scratch/header.txt" "$scratch/page.txt" >&2 || true
  exit 1
fi
echo "$(wc -l <"$scratch/page.txt") signatures: those of the installed header"

status=0
number=1
while [ "$number" -le "$runs" ]; do
  where=$scratch/run-$number
  mkdir "$where"
  cp "$scratch/blocks/program-1" "$where/main.c"
  if ! (cd "$where" && PREFIX=$prefix sh -eu "$scratch/blocks/run-$number" >out 2>err); then
    echo "run block $number failed:" >&2
    sed 's/^/  | /' "$scratch/blocks/run-$number" >&2
    cat "$where/err" >&2
    status=1
  elif ! cmp -s "$expected" "$where/out"; then
    echo "run block $number printed other bytes than the page shows:" >&2
    sed 's/^/  | /' "$scratch/blocks/run-$number" >&2
    od -c "$where/out" >&2
    status=1
  else
    echo "run block $number of $runs: the output shown"
  fi
  number=$((number + 1))
done
exit "$status"
