#!/usr/bin/env bash
# The six amd64 .debs installed on this machine as a Debian user installs
# them, used, and removed again:
#   angles, libangles-c1, libangles-dev, python3-angles,
#   libsqlite3-mod-angles, postgresql-15-angles from DIST
# lintian (warnings and errors fail), one apt-get install of the six (no new
# package may be needed beyond what apt-get pulls in as their dependencies,
# and nothing may be upgraded), then from the installed files alone: a C
# program built through pkg-config against the shared library (and one
# against the archive), the C++ consumer project through find_package,
# Debian's /usr/bin/python3 importing the module, the sqlite3 shell with
# .load angles, and CREATE EXTENSION angles on a scratch cluster of the
# system's PostgreSQL 15 server (tests/sql/postgresql/scratch-cluster.sh: its
# own socket folder, run as the user postgres, stopped on exit); each must
# give, move by move, the bytes of the installed /usr/bin/angles, and the
# examples of docs/sql.md (its "$ COMMAND" lines) their output. Then apt-get remove
# --purge, and no file, link or directory they installed may be left (byte
# code compiled at installation or by an import included), nor the library
# in the loader's cache. Then the same for the i386 libangles-c1 and
# libangles-dev with -m32 programs, against the i386 .deb's angles. The
# machine is put back on failure too.
# Needs root and apt-get. Usage: scripts/test-debs.sh DIST
set -euo pipefail
cd "$(dirname "$0")/.."
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
[ $# -eq 1 ] || fail "usage: scripts/test-debs.sh DIST"
dist=$(cd "$1" && pwd)
[ "$(id -u)" -eq 0 ] || fail "test-debs.sh installs packages: run it as root"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
[ -n "$version" ] || fail "no project version in build/release/CMakeCache.txt"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
packages=(angles libangles-c1 libangles-dev python3-angles libsqlite3-mod-angles postgresql-15-angles)
debs=()
for p in "${packages[@]}"; do
  deb=$dist/${p}_${version}_amd64.deb
  [ -f "$deb" ] || fail "no $deb"
  debs+=("$deb")
done

scratch=$(mktemp -d /tmp/angles-debs.XXXXXX)
. tests/sql/postgresql/scratch-cluster.sh
installed_here=()
apt_options=(-y -q -o DPkg::Lock::Timeout=300)
# dpkg's state of a package: installed, config-files, ..., or not-installed
# (also for a package it does not know).
state() {
  local said
  said=$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null) || said=
  echo "${said:-not-installed}"
}
cleanup() {
  local status=$? present=() p
  pg_scratch_stop
  for p in "${installed_here[@]}"; do
    [ "$(state "$p")" = not-installed ] || present+=("$p")
  done
  if [ "${#present[@]}" -gt 0 ]; then
    echo "-- putting the machine back: apt-get remove --purge ${present[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get remove --purge "${apt_options[@]}" "${present[@]}" \
      >/dev/null 2>&1 || echo "cleanup: apt-get remove --purge ${present[*]} failed" >&2
  fi
  # What the packages' files left behind (byte code in a directory of theirs)
  # goes too: only paths they hold that were not here before.
  if [ -f "$scratch/existing" ]; then
    local path
    comm -23 "$scratch/paths" "$scratch/existing" | while read -r path; do
      if [ -e "$path" ] || [ -L "$path" ]; then
        echo "cleanup: removing $path, left behind" >&2
        rm -rf "$path"
      fi
    done
  fi
  rm -rf "$scratch"
  exit "$status"
}
trap cleanup EXIT

# lintian on each .deb given: every tag shown, information and overridden
# ones too (shown only: lintian counts an overridden error it shows as a
# failure); an error or a warning that is not overridden fails.
lint_debs() {
  local deb
  for deb in "$@"; do
    lintian --display-info --show-overrides --fail-on none "$deb" 2>&1 |
      { grep -v '^running with root' || true; }
    lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian: $(basename "$deb")"
  done
}

echo "-- lintian"
lint_debs "${debs[@]:1}"
echo "lintian: ${packages[*]:1}: no errors, no warnings"

echo "-- the packages' fields"
for i in "${!packages[@]}"; do
  for field in Package:${packages[i]} Version:$version Architecture:amd64; do
    said=$(dpkg-deb -f "${debs[i]}" "${field%%:*}")
    [ "$said" = "${field#*:}" ] || fail "${packages[i]}: ${field%%:*} is '$said'"
  done
done
[ "$(dpkg-deb -f "${debs[2]}" Depends)" = "libangles-c1 (= $version)" ] ||
  fail "libangles-dev must depend on libangles-c1 (= $version)"
python_depends=$(dpkg-deb -f "${debs[3]}" Depends)
python_abi=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')
for needed in "python3 (>= $python_abi~)" "python3 (<< ${python_abi%.*}.$((${python_abi#*.} + 1)))" \
  "python3-numpy" "libc6"; do
  [[ ", $python_depends, " == *", $needed"* ]] || fail "python3-angles: no '$needed' in '$python_depends'"
done
[[ "$(dpkg-deb -f "${debs[1]}" Depends)" == libc6* ]] || fail "libangles-c1 does not depend on libc6"
# The SQL extensions need the C library and, PostgreSQL's, its server; the
# SQLite one installs beside another architecture's, as SQLite itself does.
[[ "$(dpkg-deb -f "${debs[4]}" Depends)" == libc6* ]] || fail "libsqlite3-mod-angles does not depend on libc6"
[ "$(dpkg-deb -f "${debs[4]}" Multi-Arch)" = same ] || fail "libsqlite3-mod-angles is not Multi-Arch: same"
pg_depends=$(dpkg-deb -f "${debs[5]}" Depends)
for needed in libc6 postgresql-15; do
  [[ ", $pg_depends, " == *", $needed"[\ ,]* ]] || fail "postgresql-15-angles: no '$needed' in '$pg_depends'"
done
# The symbols file lists exactly the functions angles.h declares.
dpkg-deb --ctrl-tarfile "${debs[1]}" | tar -xO ./symbols >"$scratch/symbols"
sed -n 's/^ \(angles_[a-z_]*\)@Base .*/\1/p' "$scratch/symbols" | sort >"$scratch/listed"
sed -n 's/^ANGLES_C_API [^(]*[ *]\(angles_[a-z_]*\)(.*/\1/p' include/angles/angles.h | sort >"$scratch/declared"
[ -s "$scratch/declared" ] || fail "no function found in include/angles/angles.h"
diff "$scratch/declared" "$scratch/listed" || fail "libangles-c1's symbols are not angles.h's functions"
echo "fields: versions, architectures, dependencies; symbols: $(paste -sd ' ' "$scratch/listed")"

# install_debs DEB... : apt-get install of the files, after checking that
# none of their packages is here and that apt-get will install them and maybe
# dependencies, but upgrade or remove nothing; the paths they hold, and which
# of those this machine already has (the shared directories /usr, /usr/lib,
# ...), are kept for remove_debs. Sets installed_here, for the cleanup too.
install_debs() {
  local names=() deb p
  for deb in "$@"; do names+=("$(dpkg-deb -f "$deb" Package):$(dpkg-deb -f "$deb" Architecture)"); done
  for p in "${names[@]}"; do
    [ "$(state "$p")" = not-installed ] || fail "$p is $(state "$p") here: this test does not replace it"
  done
  apt-get install -s "${apt_options[@]}" --no-install-recommends "$@" >"$scratch/plan"
  if grep -q '^Inst [^ ]* \[' "$scratch/plan" || grep -q '^Remv ' "$scratch/plan"; then
    grep '^Inst\|^Remv' "$scratch/plan"
    fail "installing the packages would upgrade or remove others"
  fi
  local extra=() planned=()
  mapfile -t planned < <(sed -n 's/^Inst \([^ ]*\) .*/\1/p' "$scratch/plan")
  for p in "${planned[@]}"; do
    [[ " ${names[*]} " == *" $p "* || " ${names[*]} " == *" $p:amd64 "* ]] || extra+=("$p")
  done
  echo "apt-get: installs ${names[*]}${extra[0]:+, and their dependencies ${extra[*]}}"
  for deb in "$@"; do dpkg-deb -c "$deb"; done |
    awk '{ print substr($6, 2) }' | sed 's|/$||' | grep -v '^$' | sort -u >"$scratch/paths"
  while read -r path; do
    if [ -e "$path" ] || [ -L "$path" ]; then echo "$path"; fi
  done <"$scratch/paths" >"$scratch/existing"
  echo "-- apt-get install ${*##*/}"
  installed_here=("${names[@]}" "${extra[@]}")
  DEBIAN_FRONTEND=noninteractive apt-get install "${apt_options[@]}" --no-install-recommends \
    "$@" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; fail "apt-get install"; }
  for p in "${names[@]}"; do [ "$(state "$p")" = installed ] || fail "$p is $(state "$p")"; done
}

# remove_debs MULTIARCH : apt-get remove --purge of what install_debs
# installed; none of the paths they held may be left that was not here before
# (byte code included), and the loader's cache must not name the library.
remove_debs() {
  echo "-- apt-get remove --purge ${installed_here[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get remove --purge "${apt_options[@]}" "${installed_here[@]}" \
    >"$scratch/remove.log" 2>&1 || { cat "$scratch/remove.log"; fail "apt-get remove --purge"; }
  local p path
  for p in "${installed_here[@]}"; do
    [ "$(state "$p")" = not-installed ] || fail "$p is $(state "$p") after the purge"
  done
  if ldconfig -p | grep -q "libangles_c.*/$1/"; then fail "libangles_c is still in the loader's cache"; fi
  while read -r path; do
    if [ -e "$path" ] || [ -L "$path" ]; then echo "$path"; fi
  done <"$scratch/paths" >"$scratch/after"
  diff "$scratch/existing" "$scratch/after" >"$scratch/left" ||
    { cat "$scratch/left"; fail "the paths above differ from before the installation"; }
  echo "removed: of the $(wc -l <"$scratch/paths") paths the packages hold, the" \
    "$(wc -l <"$scratch/existing") shared directories that were there are, nothing else"
}

# Each one alone (libangles-dev with the library it depends on, at its
# version, which no archive has): apt-get finds everything else it needs.
for set in 0 1 "2 1" 3 4 5; do
  one=()
  for i in $set; do one+=("${debs[i]}"); done
  apt-get install -s "${apt_options[@]}" --no-install-recommends "${one[@]}" >"$scratch/plan" 2>&1 ||
    { cat "$scratch/plan"; fail "apt-get cannot install ${one[*]##*/}"; }
done
echo "apt-get -s: each package installs alone (libangles-dev with libangles-c1)"

install_debs "${debs[@]}"
[ "$(dpkg -S /usr/bin/angles | cut -d: -f1)" = angles ] || fail "/usr/bin/angles is not angles'"
# (With /usr merged, the cache says /lib/MULTIARCH: the same directory.)
ldconfig -p | grep -qE "libangles_c\.so\.1 .*=> (/usr)?/lib/$multiarch/libangles_c\.so\.1$" ||
  fail "the loader's cache has no libangles_c.so.1 after the installation"
echo "installed; libangles_c.so.1 is in the loader's cache"

cd "$scratch"
repo=$OLDPWD
moves=$repo/tests/c/moves.txt
echo "-- C: pkg-config angles-c and angles-c-static"
[ "$(pkg-config --modversion angles-c)" = "$version" ] || fail "pkg-config angles-c's version"
c_flags=(-std=c99 -Wall -Wextra -Werror -pedantic -O2 -DANGLES_C_TEST_PROJECT_VERSION="\"$version\""
  -DANGLES_C_TEST_COORDINATES="\"$repo/tests/data/coordinates.tsv\"")
# shellcheck disable=SC2046 # pkg-config's words are separate arguments
gcc "${c_flags[@]}" $(pkg-config --cflags angles-c) -o c_shared "$repo/tests/c/angles_c_test.c" \
  $(pkg-config --libs angles-c) || fail "a C program through pkg-config angles-c"
# shellcheck disable=SC2046
gcc "${c_flags[@]}" $(pkg-config --cflags angles-c-static) -o c_static \
  "$repo/tests/c/angles_c_test.c" $(pkg-config --static --libs angles-c-static) ||
  fail "a C program through pkg-config --static angles-c-static"
readelf -d c_shared | grep -q 'NEEDED.*\[libangles_c\.so\.1\]' || fail "c_shared needs no libangles_c.so.1"
if readelf -d c_static | grep -q 'NEEDED.*libangles_c'; then fail "c_static loads libangles_c"; fi
loaded=$(ldd c_shared | sed -n 's/^[[:space:]]*libangles_c\.so\.1 => \([^ ]*\) .*/\1/p')
[ "$(realpath "${loaded:-/nonexistent}")" = "/usr/lib/$multiarch/libangles_c.so.$version" ] ||
  fail "c_shared does not load the package's libangles_c.so.1: '$loaded'"
./c_shared >/dev/null || fail "the C program's checks, shared"
./c_static >/dev/null || fail "the C program's checks, static"
sh "$repo/tests/c/check_c_lines.sh" "$moves" /usr/bin/angles ./c_shared ./c_static ||
  fail "the C programs' lines differ from /usr/bin/angles'"

echo "-- C++: find_package(angles) in tests/package_consumer"
cmake -S "$repo/tests/package_consumer" -B consumer -DCMAKE_BUILD_TYPE=Release >/dev/null ||
  fail "the consumer project does not configure"
said=$(sed -n 's/^angles_DIR:PATH=//p' consumer/CMakeCache.txt)
[ "$said" = "/usr/lib/$multiarch/cmake/angles" ] || fail "find_package found angles in '$said'"
cmake --build consumer >/dev/null || fail "the consumer project does not build"
line=$(consumer/consumer) || fail "the C++ consumer: '$line'"
[ "$line" = "uX=45 uY=90" ] || fail "the C++ consumer printed '$line'"
consumer/consumer_flat || fail "the C++ consumer with the flat include names"
echo "C++: angles $version from $said, consumer and consumer_flat pass"

echo "-- Python: /usr/bin/python3 -c 'import angles'"
# Each move of the table as angles prints it (without CR LF), or empty when it
# prints nothing: the module must give the same text, or refuse the move.
grep -v '^#' "$moves" | while IFS= read -r move; do
  # shellcheck disable=SC2086 # the six texts are separate words
  printf '%s\t%s\n' "$move" "$(set -f && /usr/bin/angles $move | tr -d '\r')"
done >expected.tsv
/usr/bin/python3 - "$version" expected.tsv <<'EOF_PY' || fail "the installed module"
import sys
import angles
version, table = sys.argv[1], sys.argv[2]
assert angles.__file__ == "/usr/lib/python3/dist-packages/angles/__init__.py", angles.__file__
assert angles.__version__ == version, angles.__version__
lines = refused = 0
for row in open(table, encoding="utf-8"):
    move, expected = row.rstrip("\n").split("\t")
    try:
        values = [angles.parse_coordinate(text) for text in move.split()]
    except ValueError:
        assert expected == "", (move, "refused, angles printed", expected)
        refused += 1
        continue
    got = angles.result_line(values[:3], values[3:])
    assert got == expected, (move, got, expected)
    lines += 1
assert lines >= 20, lines
print(f"python3: angles {version} from {angles.__file__}: {lines} moves give angles' lines, "
      f"{refused} refused as angles refuses them")
EOF_PY

# The moves of the table once more, as a table of six texts for the SQL
# extensions, and the bytes angles prints for each in hex (none when it
# refuses the move). A query reads the table, so that no planner folds a
# literal: each row's line from the six texts, or '' when one of them is no
# coordinate (angles_parse gives NULL), which is when angles prints nothing.
n=0
grep -v '^#' "$moves" | grep . | while IFS= read -r move; do
  n=$((n + 1))
  # shellcheck disable=SC2086 # the six texts are separate words
  printf '%s|%s\n' "$n" "$(set -f && /usr/bin/angles $move | od -An -v -tx1 | tr -d ' \n')"
done >expected.hex
sql_moves() {
  local n=0 texts
  echo "CREATE TABLE moves(n integer PRIMARY KEY, a text, b text, c text, d text, e text, f text);"
  grep -v '^#' "$moves" | grep . | while read -ra texts; do
    n=$((n + 1))
    texts=("${texts[@]//\'/\'\'}")
    printf "INSERT INTO moves VALUES (%d, '%s', '%s', '%s', '%s', '%s', '%s');\n" "$n" "${texts[@]}"
  done
}
sql_moves >moves.sql
refused_case="angles_parse(a) IS NULL OR angles_parse(b) IS NULL OR angles_parse(c) IS NULL OR
  angles_parse(d) IS NULL OR angles_parse(e) IS NULL OR angles_parse(f) IS NULL"
move_count=$(wc -l <expected.hex)
refused_count=$(grep -c '|$' expected.hex || true)

# run_doc_examples LABEL PATTERN : each "$ COMMAND" line of docs/sql.md's
# fenced blocks that matches PATTERN, run by bash in the current folder; its
# standard output and error must be the lines below it, up to the next
# command or the end of the block (blanks at the ends of lines and trailing
# empty lines aside: psql pads its header line).
run_doc_examples() {
  local label=$1 pattern=$2 count=0 i
  rm -rf doc-examples && mkdir doc-examples
  awk -v dir=doc-examples -v pattern="$pattern" '
    /^```/ { inside = !inside; file = ""; next }
    inside && /^\$ / {
      file = ""
      if (substr($0, 3) ~ pattern) {
        n++; file = dir "/" n
        print substr($0, 3) >(file ".command"); printf "" >(file ".expected")
      }
      next
    }
    inside && file != "" { print >(file ".expected") }' "$repo/docs/sql.md"
  for i in doc-examples/*.command; do
    [ -f "$i" ] || break
    local command expected actual
    command=$(cat "$i")
    expected=$(cat "${i%.command}.expected")
    actual=$(bash -c "$command" 2>&1 | sed 's/[[:blank:]]*$//') ||
      fail "$label: '$command' failed: $actual"
    [ "$actual" = "$expected" ] ||
      fail "$label: '$command' printed"$'\n'"$actual"$'\n'"where docs/sql.md shows"$'\n'"$expected"
    count=$((count + 1))
  done
  [ "$count" -gt 0 ] || fail "$label: no example in docs/sql.md matches '$pattern'"
  echo "$label: the $count example(s) of docs/sql.md give the output it shows"
}

echo "-- SQLite: .load angles in the sqlite3 shell"
sqlite_file=/usr/lib/$multiarch/angles.so
[ "$(dpkg -S "$sqlite_file" 2>/dev/null | cut -d: -f1)" = libsqlite3-mod-angles ] ||
  fail "$sqlite_file is not libsqlite3-mod-angles'"
run_doc_examples "sqlite3" "^sqlite3 "
# The name alone, from a folder that has no angles.so: the loader's search.
said=$(sqlite3 :memory: '.load angles' 'SELECT angles_version();') || fail ".load angles: $said"
[ "$said" = "$version" ] || fail "angles_version() in SQLite is '$said', not $version"
{
  cat moves.sql
  echo "SELECT n || '|' || CASE WHEN $refused_case THEN ''"
  echo "  ELSE lower(hex(angles_line(a, b, c, d, e, f))) END FROM moves ORDER BY n;"
} >sqlite.sql
sqlite3 -bail -batch :memory: '.load angles' '.read sqlite.sql' >sqlite.hex 2>&1 ||
  { cat sqlite.hex; fail "the SQLite extension on the moves"; }
diff expected.hex sqlite.hex || fail "SQLite's lines differ from /usr/bin/angles' (above)"
# Python's sqlite3 module loads it by the same name.
/usr/bin/python3 - "$version" <<'EOF_PY' || fail "load_extension('angles') from Python"
import sqlite3, sys
db = sqlite3.connect(":memory:")
db.enable_load_extension(True)
db.load_extension("angles")
assert db.execute("SELECT angles_version()").fetchone()[0] == sys.argv[1]
EOF_PY
echo "SQLite: $sqlite_file by name, angles $version: $((move_count - refused_count)) moves give" \
  "angles' bytes, $refused_count refused as angles refuses them; Python's load_extension too"

echo "-- PostgreSQL: CREATE EXTENSION angles on a scratch cluster of the system's server"
pg_config=/usr/lib/postgresql/15/bin/pg_config
pg_lib=$("$pg_config" --pkglibdir)
pg_share=$("$pg_config" --sharedir)/extension
for f in "$pg_lib/angles.so" "$pg_share/angles.control" "$pg_share/angles--$version.sql"; do
  [ "$(dpkg -S "$f" 2>/dev/null | cut -d: -f1)" = postgresql-15-angles ] ||
    fail "$f is not postgresql-15-angles'"
done
# The server's user must reach the cluster's folder.
chmod 755 "$scratch"
mkdir postgresql
pg_scratch_start "$scratch/postgresql" system
psql_as() { psql -X -q -v ON_ERROR_STOP=1 -At "$@"; }
# The extension is trusted: an owner of a database without superuser rights
# creates it, and the examples run as that owner.
psql_as -d postgres -c "CREATE ROLE mover LOGIN NOSUPERUSER" -c "CREATE DATABASE moves OWNER mover" ||
  fail "a role and a database for the examples"
export PGUSER=mover PGDATABASE=moves
run_doc_examples "psql" "^psql "
said=$(psql_as -c "SELECT extversion || ' ' || angles_version() FROM pg_extension WHERE extname = 'angles'")
[ "$said" = "$version $version" ] || fail "the extension's version and angles_version(): '$said'"
said=$(psql_as -c "SELECT string_agg(DISTINCT provolatile::text || proparallel::text || proisstrict::text, ',')
  FROM pg_proc WHERE proname LIKE 'angles%'")
[ "$said" = "istrue" ] || fail "the functions are not all IMMUTABLE PARALLEL SAFE STRICT: '$said'"
{
  cat moves.sql
  echo "SELECT n || '|' || CASE WHEN $refused_case THEN ''"
  echo "  ELSE encode(convert_to(angles_line(a, b, c, d, e, f), 'UTF8'), 'hex') END FROM moves ORDER BY n;"
} >postgresql.sql
psql_as -f postgresql.sql >postgresql.hex 2>&1 || { cat postgresql.hex; fail "the PostgreSQL extension on the moves"; }
diff expected.hex postgresql.hex || fail "PostgreSQL's lines differ from /usr/bin/angles' (above)"
psql_as -c "DROP EXTENSION angles" || fail "DROP EXTENSION angles"
unset PGUSER PGDATABASE
pg_scratch_stop
echo "PostgreSQL: $pg_lib/angles.so and $pg_share, created by a database owner:" \
  "$((move_count - refused_count)) moves give angles' bytes, $refused_count refused"
cd "$repo"

remove_debs "$multiarch"
left=$(find /usr/lib/python3/dist-packages -maxdepth 1 -name 'angles*' | head -n 5)
[ -z "$left" ] || fail "left in dist-packages: $left"

# The i386 libraries, on their own (libangles-dev of one architecture at a
# time): a -m32 C program through pkg-config's i386 directory, and the
# consumer project with the m32 preset's toolchain file, against the i386
# angles program of its .deb.
echo "-- i386: libangles-c1, libangles-dev"
debs32=("$dist/libangles-c1_${version}_i386.deb" "$dist/libangles-dev_${version}_i386.deb")
for deb in "${debs32[@]}" "$dist/angles_${version}_i386.deb"; do [ -f "$deb" ] || fail "no $deb"; done
lint_debs "${debs32[@]}"
echo "lintian: libangles-c1 and libangles-dev for i386: no errors, no warnings"
install_debs "${debs32[@]}"
ldconfig -p | grep -qE "libangles_c\.so\.1 \(libc6\) => (/usr)?/lib/i386-linux-gnu/libangles_c\.so\.1$" ||
  fail "the loader's cache has no i386 libangles_c.so.1 after the installation"
cd "$scratch"
dpkg -x "$dist/angles_${version}_i386.deb" angles-i386
angles32=$scratch/angles-i386/usr/bin/angles
echo "-- C, -m32: pkg-config angles-c and angles-c-static from /usr/lib/i386-linux-gnu/pkgconfig"
export PKG_CONFIG_LIBDIR=/usr/lib/i386-linux-gnu/pkgconfig
# shellcheck disable=SC2046 # pkg-config's words are separate arguments
gcc -m32 "${c_flags[@]}" $(pkg-config --cflags angles-c) -o c_shared32 "$repo/tests/c/angles_c_test.c" \
  $(pkg-config --libs angles-c) || fail "a -m32 C program through pkg-config angles-c"
# shellcheck disable=SC2046
gcc -m32 "${c_flags[@]}" $(pkg-config --cflags angles-c-static) -o c_static32 \
  "$repo/tests/c/angles_c_test.c" $(pkg-config --static --libs angles-c-static) ||
  fail "a -m32 C program through pkg-config --static angles-c-static"
unset PKG_CONFIG_LIBDIR
loaded=$(ldd c_shared32 | sed -n 's/^[[:space:]]*libangles_c\.so\.1 => \([^ ]*\) .*/\1/p')
[ "$(realpath "${loaded:-/nonexistent}")" = "/usr/lib/i386-linux-gnu/libangles_c.so.$version" ] ||
  fail "c_shared32 does not load the i386 package's libangles_c.so.1: '$loaded'"
./c_shared32 >/dev/null || fail "the -m32 C program's checks, shared"
./c_static32 >/dev/null || fail "the -m32 C program's checks, static"
sh "$repo/tests/c/check_c_lines.sh" "$moves" "$angles32" ./c_shared32 ./c_static32 ||
  fail "the -m32 C programs' lines differ from the i386 angles'"
echo "-- C++, -m32: find_package(angles) with cmake/toolchain-linux-i686.cmake"
cmake -S "$repo/tests/package_consumer" -B consumer32 -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-linux-i686.cmake" >/dev/null ||
  fail "the -m32 consumer project does not configure"
said=$(sed -n 's/^angles_DIR:PATH=//p' consumer32/CMakeCache.txt)
[ "$said" = /usr/lib/i386-linux-gnu/cmake/angles ] || fail "find_package found angles in '$said'"
cmake --build consumer32 >/dev/null || fail "the -m32 consumer project does not build"
readelf -h consumer32/consumer | grep -q 'Class:[[:space:]]*ELF32' || fail "consumer32 is not 32-bit"
line=$(consumer32/consumer) || fail "the -m32 C++ consumer: '$line'"
[ "$line" = "uX=45 uY=90" ] || fail "the -m32 C++ consumer printed '$line'"
consumer32/consumer_flat || fail "the -m32 C++ consumer with the flat include names"
echo "C++ -m32: angles $version from $said, consumer and consumer_flat pass"
cd "$repo"
remove_debs i386-linux-gnu
