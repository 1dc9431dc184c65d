#!/bin/sh
# The installed headers are the interface and no more: each one compiles on
# its own against the install alone (C++17; angles.h as C99 too), and each
# is named in the public-header section of docs/layout.md, which says what it
# is for. A private helper among them fails one rule or the other.
#   check_installed_headers.sh PREFIX LAYOUT_DOC CXX CC
set -eu
prefix=$1
doc=$2
cxx=$3
cc=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The names the doc gives, between its public-header heading and the next.
sed -n '/^## Public headers/,/^## /p' "$doc" | grep -o '`[a-z0-9_/]*\.h`' | tr -d '`' | sort -u >"$scratch/named"
status=0
cd "$prefix/include/angles"
for header in $(find . -name '*.h' | sed 's|^\./||' | sort); do
  if ! grep -qxF "$header" "$scratch/named"; then
    echo "installed include/angles/$header is not a public header of $doc" >&2
    status=1
  fi
  printf '#include <angles/%s>\n' "$header" >"$scratch/one.cpp"
  if ! "$cxx" -std=c++17 -Wall -Wextra -Werror -fsyntax-only -I"$prefix/include" "$scratch/one.cpp" \
      2>"$scratch/errors"; then
    echo "installed include/angles/$header does not compile on its own:" >&2
    head -5 "$scratch/errors" >&2
    status=1
  fi
done
printf '#include <angles/angles.h>\n' >"$scratch/one.c"
"$cc" -std=c99 -Wall -Wextra -Werror -pedantic -fsyntax-only -I"$prefix/include" "$scratch/one.c" ||
  status=1
[ "$status" -eq 0 ] && echo "installed headers: each compiles alone and is a public header"
exit "$status"
