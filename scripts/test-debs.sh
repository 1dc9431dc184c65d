#!/usr/bin/env bash
# The four amd64 .debs installed on this machine as a Debian user installs
# them, used, and removed again:
#   angles, libangles-c1, libangles-dev, python3-angles from DIST
# lintian (warnings and errors fail), one apt-get install of the four (no new
# package may be needed beyond what apt-get pulls in as their dependencies,
# and nothing may be upgraded), then from the installed files alone: a C
# program built through pkg-config against the shared library (and one
# against the archive), the C++ consumer project through find_package, and
# Debian's /usr/bin/python3 importing the module; each must give, move by
# move, the bytes of the installed /usr/bin/angles. Then apt-get remove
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
packages=(angles libangles-c1 libangles-dev python3-angles)
debs=()
for p in "${packages[@]}"; do
  deb=$dist/${p}_${version}_amd64.deb
  [ -f "$deb" ] || fail "no $deb"
  debs+=("$deb")
done

scratch=$(mktemp -d /tmp/angles-debs.XXXXXX)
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
# ones too; an error or a warning fails.
lint_debs() {
  local deb
  for deb in "$@"; do
    lintian --display-info --show-overrides "$deb" 2>&1 | { grep -v '^running with root' || true; }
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
for set in 0 1 "2 1" 3; do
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
