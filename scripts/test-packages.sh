#!/usr/bin/env bash
# The release packages as a user gets them. Makes them with scripts/release.sh
# from the builds the tests use (build/release, build/m32, build/mingw), checks
# each one's file list, unpacks it into a scratch directory (a .deb with
# dpkg -x) and runs the programs from there on the examples of the README and
# of angles(1), comparing the exact output bytes; the Windows programs run
# under Wine. The .debs must pass lintian without errors, and the manual pages
# mandoc -T lint without warnings. angles-batch is checked where it is built.
# The tar.gz's SQLite extension is loaded by its path into the sqlite3 shell.
# The amd64 library, Python and SQL packages are installed with the
# program's (scripts/test-debs.sh, as root). The zip's C interface is used as a Windows
# C programmer uses it: a C program
# built against its header and import library alone runs under Wine with its
# angles_c.dll. Last, a release in a fresh clone elsewhere must make the same
# bytes (scripts/check-reproducible.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step.sh
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

dist=build/packages
scratch=$(mktemp -d /tmp/angles-packages.XXXXXX)
wine_started=0
cleanup() {
  if [ "$wine_started" = 1 ]; then wine_prefix_cleanup; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

step "manual pages: mandoc -T lint"
# Warnings and errors fail; style notes (a page that refers to another one
# not installed on this machine) are not shown.
mandoc -T lint -W warning man/*.1
echo "clean"

step "packages: scripts/release.sh into $dist"
started=$(date +%s%N)
bash scripts/release.sh "$dist"
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
echo "package step: $((elapsed_ms / 1000)).$(printf '%03d' $((elapsed_ms % 1000))) s"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS)
echo "SHA256SUMS verified"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
programs=(angles)
[ -x build/release/angles-batch ] && programs+=(angles-batch)
windows_programs=(angles.exe)
[ -f build/mingw/angles-batch.exe ] && windows_programs+=(angles-batch.exe)

# The examples: each "$ angles ARGS" line of the README and of angles(1)
# that runs the program alone, with the line printed below it.
examples=$scratch/examples.tsv
awk '/^\$ angles [^;|<>]*$/ { command = substr($0, 10); getline output; print command "\t" output }' \
  README.md man/angles.1 >"$examples"
[ "$(wc -l <"$examples")" -ge 4 ] || fail "too few examples found in README.md and man/angles.1"

# run_examples LABEL RUNNER... : RUNNER ARGS for every example, expecting the
# line with CR LF on standard output, nothing on standard error, status 0.
run_examples() {
  local label=$1
  shift
  local command expected arguments count=0 status
  while IFS=$'\t' read -r command expected; do
    # The shell's quoting, undone as the shell does it (no expansion).
    mapfile -d '' arguments < <(printf '%s\n' "$command" | xargs printf '%s\0')
    printf '%s\r\n' "$expected" >"$scratch/expected"
    status=0
    "$@" "${arguments[@]}" </dev/null >"$scratch/out" 2>"$scratch/err" || status=$?
    [ "$status" -eq 0 ] || fail "$label: angles $command: status $status"
    [ ! -s "$scratch/err" ] || fail "$label: angles $command: wrote to standard error"
    cmp -s "$scratch/expected" "$scratch/out" ||
      fail "$label: angles $command: got '$(od -An -c "$scratch/out" | tr -s ' \n' ' ')'"
    count=$((count + 1))
  done <"$examples"
  echo "$label: $count examples, exact bytes"
}

# run_batch LABEL RUNNER... : the examples' coordinates as the lines of one
# input; every output line must be what angles printed for them.
run_batch() {
  local label=$1
  shift
  local said
  said=$("$@" --version </dev/null) || fail "$label: --version failed"
  grep -qF "$version" <<<"$said" || fail "$label: --version says '$said', not $version"
  cut -f1 "$examples" | tr -d "'" >"$scratch/batch.in"
  cut -f2 "$examples" | sed 's/$/\r/' >"$scratch/batch.expected"
  local status=0
  "$@" <"$scratch/batch.in" >"$scratch/batch.out" 2>"$scratch/err" || status=$?
  [ "$status" -eq 0 ] || fail "$label: status $status on the examples"
  cmp -s "$scratch/batch.expected" "$scratch/batch.out" || fail "$label: output differs"
  echo "$label: --version and $(wc -l <"$scratch/batch.in") example lines, exact bytes"
}

# Programs in a Linux package must be static: nothing to load at start-up.
check_static() {
  if readelf -l "$1" | grep -q 'program interpreter'; then fail "$1 is not linked statically"; fi
}

# check_pages LABEL DIR : each program's page, compressed, is its source.
check_pages() {
  local p
  for p in "${programs[@]}"; do
    zcat "$2/$p.1.gz" | cmp -s - "man/$p.1" || fail "$1: $p.1.gz is not man/$p.1"
  done
  echo "$1: manual pages are the linted sources"
}

# same_list LABEL EXPECTED ACTUAL : two file lists, in any order.
same_list() {
  diff -u <(sort "$2") <(sort "$3") >"$scratch/list.diff" ||
    { cat "$scratch/list.diff"; fail "$1: unexpected file list"; }
  echo "$1: $(wc -l <"$3") files, as expected"
}

step "tar.gz: angles-$version-Linux-x86_64.tar.gz"
name=angles-$version-Linux-x86_64
{
  for f in README.md LICENSE CHANGELOG.md; do echo "$name/$f"; done
  for p in "${programs[@]}"; do echo "$name/bin/$p" && echo "$name/share/man/man1/$p.1.gz"; done
  echo "$name/lib/angles.so"
} >"$scratch/expected.list"
tar -tzf "$dist/$name.tar.gz" | grep -v '/$' >"$scratch/actual.list"
same_list "tar.gz" "$scratch/expected.list" "$scratch/actual.list"
mkdir "$scratch/tgz"
tar -xzf "$dist/$name.tar.gz" -C "$scratch/tgz"
root=$scratch/tgz/$name
for f in README.md LICENSE CHANGELOG.md; do cmp "$f" "$root/$f"; done
for p in "${programs[@]}"; do check_static "$root/bin/$p"; done
check_pages "tar.gz" "$root/share/man/man1"
run_examples "tar.gz angles" "$root/bin/angles"
if [ -e "$root/bin/angles-batch" ]; then run_batch "tar.gz angles-batch" "$root/bin/angles-batch"; fi
# The SQLite extension, by the path docs/sql.md gives (from the folder the
# archive was unpacked in): each example's move through angles_line, whose
# bytes (CR LF included, in hex) must be the line the example shows.
sqlite_examples=0
while IFS=$'\t' read -r command expected; do
  mapfile -d '' arguments < <(printf '%s\n' "$command" | xargs printf '%s\0')
  [ "${#arguments[@]}" -eq 6 ] || continue
  quoted=()
  for a in "${arguments[@]}"; do quoted+=("'${a//\'/\'\'}'"); done
  query="SELECT lower(hex(angles_line($(IFS=,; echo "${quoted[*]}"))));"
  said=$(cd "$scratch/tgz" && sqlite3 -bail :memory: ".load $name/lib/angles" "$query" 2>&1) ||
    fail "tar.gz lib/angles.so: $query: $said"
  [ "$said" = "$(printf '%s\r\n' "$expected" | od -An -v -tx1 | tr -d ' \n')" ] ||
    fail "tar.gz lib/angles.so: angles $command: got $said"
  sqlite_examples=$((sqlite_examples + 1))
done <"$examples"
[ "$sqlite_examples" -ge 4 ] || fail "tar.gz lib/angles.so: only $sqlite_examples examples of six coordinates"
echo "tar.gz lib/angles.so: .load $name/lib/angles, $sqlite_examples examples through angles_line, exact bytes"

for arch in amd64 i386; do
  deb=$dist/angles_${version}_$arch.deb
  step ".deb: $(basename "$deb")"
  dpkg-deb -c "$deb"
  [ "$(dpkg-deb -f "$deb" Package)" = angles ] || fail "$arch: package name"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$arch: version"
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "$arch: architecture"
  {
    echo "./usr/share/doc/angles/copyright"
    echo "./usr/share/doc/angles/changelog.gz"
    echo "./usr/share/lintian/overrides/angles"
    for p in "${programs[@]}"; do echo "./usr/bin/$p" && echo "./usr/share/man/man1/$p.1.gz"; done
  } >"$scratch/expected.list"
  dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '/$' >"$scratch/actual.list"
  same_list "$arch .deb" "$scratch/expected.list" "$scratch/actual.list"
  root=$scratch/deb-$arch
  dpkg -x "$deb" "$root"
  cmp LICENSE "$root/usr/share/doc/angles/copyright"
  zcat "$root/usr/share/doc/angles/changelog.gz" | head -n 1 | grep -qF "angles ($version)" ||
    fail "$arch: the Debian changelog's first entry is not $version"
  for p in "${programs[@]}"; do check_static "$root/usr/bin/$p"; done
  check_pages "$arch .deb" "$root/usr/share/man/man1"
  run_examples "$arch .deb angles" "$root/usr/bin/angles"
  if [ -e "$root/usr/bin/angles-batch" ]; then
    run_batch "$arch .deb angles-batch" "$root/usr/bin/angles-batch"
  fi
  echo "-- lintian"
  # Every tag lintian shows (information too) is printed; errors fail.
  lintian --fail-on error --display-info "$deb" 2>&1 | { grep -v '^running with root' || true; }
  lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "$arch: lintian reports errors"
  echo "lintian: no errors (overridden, with the reason in the package:" \
    "$(grep -v '^#' "$root/usr/share/lintian/overrides/angles" | paste -sd ';'))"
done

step ".debs installed: angles, libangles-c1, libangles-dev, python3-angles, libsqlite3-mod-angles, postgresql-15-angles (amd64)"
# Installed with apt-get, used from C, C++, Python, SQLite and PostgreSQL,
# removed without a trace.
if [ "$(id -u)" -eq 0 ]; then bash scripts/test-debs.sh "$dist"; else sudo bash scripts/test-debs.sh "$dist"; fi

step "zip: angles-$version-win32.zip"
name=angles-$version-win32
{
  for f in README.txt LICENSE.txt CHANGELOG.txt "${windows_programs[@]}" angles_c.dll \
    lib/libangles_c.dll.a include/angles/angles.h include/angles/angles_version.h; do
    echo "$name/$f"
  done
} >"$scratch/expected.list"
unzip -Z1 "$dist/$name.zip" | grep -v '/$' >"$scratch/actual.list"
same_list "zip" "$scratch/expected.list" "$scratch/actual.list"
mkdir "$scratch/zip"
unzip -q "$dist/$name.zip" -d "$scratch/zip"
root=$scratch/zip/$name
for pair in README.md:README.txt LICENSE:LICENSE.txt CHANGELOG.md:CHANGELOG.txt; do
  text=$root/${pair#*:}
  # Every line, the last one too, ends in CR LF; the text is the source's.
  if LC_ALL=C grep -q $'[^\r]$\|^$' "$text"; then fail "$text has a line without CR LF"; fi
  [ "$(tail -c 2 "$text" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "$text: last line"
  tr -d '\r' <"$text" | cmp - "${pair%%:*}"
done
echo "zip: README.txt, LICENSE.txt, CHANGELOG.txt are the sources with CR LF line ends"
for p in "${windows_programs[@]}" angles_c.dll; do
  sh tests/check_pe_imports.sh i686-w64-mingw32-objdump "$root/$p"
done
cmp include/angles/angles.h "$root/include/angles/angles.h"
grep -qxF "#define ANGLES_VERSION \"$version\"" "$root/include/angles/angles_version.h" ||
  fail "zip: angles_version.h is not of $version"
echo "zip: angles.h is the tree's, angles_version.h says $version"
. scripts/wine-prefix.sh
wine_prefix_start
wine_started=1
run_examples "zip angles.exe (Wine)" wine "$root/angles.exe"
if [ -e "$root/angles-batch.exe" ]; then run_batch "zip angles-batch.exe (Wine)" wine "$root/angles-batch.exe"; fi

# A C program as a Windows user builds it from the zip alone: the C test
# program compiled as strict C99 against the zip's include/ and its import
# library (named by path: a -static link, which keeps libgcc and winpthread
# out of the way, looks for no .dll.a), in a directory of its own with a copy
# of the zip's angles_c.dll, as the user ships it.
step "zip: a C program against angles_c.dll"
c_example=$scratch/c-example
mkdir "$c_example"
i686-w64-mingw32-gcc -std=c99 -Wall -Wextra -Werror -pedantic -O2 -I"$root/include" \
  -DANGLES_C_TEST_COORDINATES="\"$PWD/tests/data/coordinates.tsv\"" \
  -DANGLES_C_TEST_PROJECT_VERSION="\"$version\"" \
  -o "$c_example/angles_c_test.exe" tests/c/angles_c_test.c "$root/lib/libangles_c.dll.a" \
  -static -pthread
c_imports=$(i686-w64-mingw32-objdump -p "$c_example/angles_c_test.exe" |
  sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u | paste -sd ' ')
[[ " $c_imports " == *" angles_c.dll "* ]] || fail "zip: the C program imports no angles_c.dll ($c_imports)"
echo "C program imports: $c_imports"
# Without the DLL beside it the program must not start: the one it loads is the zip's.
if (cd "$c_example" && wine ./angles_c_test.exe </dev/null >/dev/null 2>&1); then
  fail "zip: the C program ran without angles_c.dll"
fi
cp "$root/angles_c.dll" "$c_example/"
(cd "$c_example" && wine ./angles_c_test.exe </dev/null) || fail "zip: the C program's checks"
# Its result lines against the zip's angles.exe, move by move.
sh tests/c/check_c_lines.sh tests/c/moves.txt "$root/angles.exe" "$c_example/angles_c_test.exe" \
  -- wine || fail "zip: the C program's lines differ from angles.exe's"

step "wheel: the Python package"
wheels=("$dist"/angles-"$version"-*.whl)
[ -f "${wheels[0]}" ] || fail "no wheel of angles $version in $dist"
# Installed into a fresh venv over Debian's numpy, away from the source tree,
# it must give the line angles prints for every example.
wheel_venv=$scratch/wheel-venv
/usr/bin/python3 -m venv --system-site-packages "$wheel_venv"
PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 \
  "$wheel_venv/bin/pip" install --quiet --no-deps "${wheels[0]}"
(cd "$scratch" && "$wheel_venv/bin/python" - "$version" "$examples") <<'EOF_PY' || fail "wheel: examples"
import shlex, sys
import angles
version, examples = sys.argv[1], sys.argv[2]
assert angles.__version__ == version, (angles.__version__, version)
assert "wheel-venv" in angles.__file__, angles.__file__
checked = 0
for row in open(examples, encoding="utf-8"):
    command, expected = row.rstrip("\n").split("\t")
    words = shlex.split(command)
    if len(words) != 6:
        continue
    try:
        values = [angles.parse_coordinate(w) for w in words]
    except ValueError:
        continue
    line = angles.result_line(values[:3], values[3:])
    assert line == expected, (command, line, expected)
    checked += 1
assert checked >= 4, checked
print(f"wheel: angles {version} from the venv, {checked} examples as angles prints them")
EOF_PY

step "sdist: angles-$version.tar.gz"
# Every file the extension's build configures, as the tree has it and nothing
# else (setuptools' own PKG-INFO, setup.cfg and egg-info aside); then, built
# from the sdist alone, a wheel with the release wheel's content, byte for
# byte, and an installation that imports and gives the example.
sdist=$(cd "$dist" && pwd)/angles-$version.tar.gz
[ -f "$sdist" ] || fail "no angles-$version.tar.gz in $dist"
git ls-files CMakeLists.txt LICENSE README.md CHANGELOG.md MANIFEST.in pyproject.toml setup.py \
  cmake include src man python | sed "s|^|angles-$version/|" >"$scratch/expected.list"
tar -tzf "$sdist" | grep -v '/$' |
  grep -v -x -e "angles-$version/PKG-INFO" -e "angles-$version/setup.cfg" \
    -e "angles-$version/python/angles\.egg-info/.*" >"$scratch/actual.list"
same_list "sdist" "$scratch/expected.list" "$scratch/actual.list"
mkdir "$scratch/sdist"
tar -xzf "$sdist" -C "$scratch/sdist"
while read -r f; do
  cmp -s "${f#angles-"$version"/}" "$scratch/sdist/$f" || fail "sdist: $f is not the tree's"
done <"$scratch/actual.list"
echo "sdist: every file is the tree's"
grep -qx "Version: $version" "$scratch/sdist/angles-$version/PKG-INFO" || fail "sdist: PKG-INFO's version"
sdist_venv=$scratch/sdist-venv
/usr/bin/python3 -m venv --system-site-packages "$sdist_venv"
export PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1
# The build runs in pip's copy of the unpacked sdist, away from this tree
# and its build/python-package/.
(cd "$scratch" && "$sdist_venv/bin/pip" wheel --quiet --no-build-isolation --no-deps \
  -w "$scratch/sdist-wheel" "$sdist" >/dev/null)
sdist_wheels=("$scratch"/sdist-wheel/angles-"$version"-*.whl)
[ -f "${sdist_wheels[0]}" ] || fail "sdist: pip made no wheel from it"
[ "${sdist_wheels[0]##*/}" = "${wheels[0]##*/}" ] ||
  fail "sdist: the wheel is ${sdist_wheels[0]##*/}, the release's ${wheels[0]##*/}"
# The build is reproducible (no paths or times in the module), so the two
# wheels hold the same files with the same bytes: the pure-Python files, the
# metadata and RECORD with its hashes, and the extension itself.
mkdir "$scratch/wheel-tree" "$scratch/wheel-sdist"
unzip -q "${wheels[0]}" -d "$scratch/wheel-tree"
unzip -q "${sdist_wheels[0]}" -d "$scratch/wheel-sdist"
diff -r "$scratch/wheel-tree" "$scratch/wheel-sdist" || fail "sdist: its wheel differs from the release wheel"
echo "sdist: its wheel is the release wheel, $(find "$scratch/wheel-sdist" -type f | wc -l) files, the same bytes"
(cd "$scratch" && "$sdist_venv/bin/pip" install --quiet --no-build-isolation --no-deps "$sdist" >/dev/null)
line=$(cd "$scratch" && "$sdist_venv/bin/python" - "$version" <<'EOF_PY'
import sys
import angles
assert angles.__version__ == sys.argv[1], angles.__version__
assert angles.__file__.startswith(sys.prefix), angles.__file__
print(angles.result_line((0, 0, 0), (3, 4, 0)))
EOF_PY
) || fail "sdist: the installed package"
[ "$line" = "[0,0,0] => [3,4,0]: uX=45 uY=90" ] || fail "sdist: the example gave '$line'"
echo "sdist: installed with pip from the tarball, imported from the venv: $line"

step "npm: angles-$version.tgz"
# Its contents are what the package's own tests install into a scratch
# project and run (scripts/test-wasm.sh); here, that it holds those files and
# no others, and that an offline install of it loads and gives the example.
npm_tarball=$dist/angles-$version.tgz
[ -f "$npm_tarball" ] || fail "no angles-$version.tgz in $dist"
tar -tzf "$npm_tarball" | sort >"$scratch/npm-files"
printf '%s\n' package/LICENSE package/README.md package/angles_wasm.js package/converter.js \
  package/index.d.ts package/index.js package/index.mjs package/package.json | sort | diff - "$scratch/npm-files" ||
  fail "npm: the tarball's file list"
npm_project=$scratch/npm-project
mkdir -p "$npm_project"
npm_tarball_path=$(cd "$dist" && pwd)/angles-$version.tgz
(cd "$npm_project" && npm init -y >/dev/null &&
  npm install --offline --no-audit --no-fund --loglevel=warn "$npm_tarball_path" >/dev/null)
line=$(cd "$npm_project" && node -e "
const angles = require('angles');
angles.init().then(() => {
  if (angles.version !== process.argv[1]) throw new Error('version ' + angles.version);
  process.stdout.write(angles.resultLine([0, 0, 0], [3, 4, 0]));
});" "$version")
[ "$line" = "[0,0,0] => [3,4,0]: uX=45 uY=90" ] || fail "npm: the example gave '$line'"
echo "npm: $(stat -c %s "$npm_tarball") bytes, the files of the package, installed offline: $line"

# The packages above as the first run, one fresh clone's release as the
# second: the same SHA256SUMS, or diffoscope's account of each difference.
step "packages: reproducible from a fresh clone"
bash scripts/check-reproducible.sh "$dist"

step "packages of angles $version: all checked"
(cd "$dist" && stat -c '%n %s' ./*.tar.gz ./*.deb ./*.zip ./*.whl ./*.tgz | awk '{ printf "  %-44s %9d bytes\n", substr($1, 3), $2 }')
