#!/usr/bin/env bash
# The C# package's suite: builds the package with dotnet/build.sh from the C
# library of build/release (built or brought up to date here) and the
# Windows DLL of build/mingw (built here when missing: scripts/test-platforms.sh
# builds it earlier in the test command), runs the NUnit suite under mono
# with nunit-console against build/release's angles-batch, checks the
# package's layout, then installs the package into a scratch folder as
# dotnet/README.md does and runs the README's examples: their output against
# the README's, and its Moves.cs on random moves against angles-batch and
# angles, byte for byte.
#   scripts/test-dotnet.sh [NUNIT-CONSOLE ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step.sh

step "the C library and the native programs: build/release"
[ -f build/release/CMakeCache.txt ] || cmake --preset release >/dev/null
cmake --build --preset release --target angles_c_shared angles angles-batch >/dev/null
if [ ! -f build/mingw/angles_c.dll ]; then
  step "the Windows DLL: build/mingw"
  [ -f build/mingw/CMakeCache.txt ] || cmake --preset mingw >/dev/null
  cmake --build --preset mingw --target angles_c_shared >/dev/null
fi
version=$(sed -n 's/^#define ANGLES_VERSION "\(.*\)"$/\1/p' build/release/include/angles/angles_version.h)
out=build/dotnet

step "dotnet: the assembly, the package Angles.$version.nupkg and the suite"
nupkg=$(bash dotnet/build.sh --tests "$out")

step "dotnet: the NUnit suite under mono"
status=0
top=$PWD
(cd "$out" && ANGLES_BATCH=$top/build/release/angles-batch ANGLES_DATA=$top/tests/data \
  ANGLES_VERSION=$version nunit-console -nologo -noshadow -labels Angles.Tests.dll "$@" \
  >nunit.log 2>&1) || status=$?
grep -v '^\*\*\*\*\* ' "$out/nunit.log" | tail -n 40
# One closing line from the summary of nunit-console ("Tests run: N, Errors:
# E, Failures: F, Inconclusive: I, ..." and "Not run: R, ...").
awk '/^Tests run: / { gsub(/,/, ""); run = $3; failed = $5 + $7 }
  /^  Not run: / { gsub(/,/, ""); skipped = $3 }
  END { if (run == "") exit 1; printf "%d passed, %d failed, %d skipped\n", run - failed, failed, skipped }' \
  "$out/nunit.log" || { echo "test-dotnet.sh: no summary from nunit-console" >&2; exit 1; }
[ "$status" -eq 0 ] || exit "$status"

step "dotnet: the package's files"
listing=$(unzip -Z1 "$nupkg")
for file in Angles.nuspec lib/net45/Angles.dll runtimes/linux-x64/native/libangles_c.so \
  runtimes/win-x86/native/angles_c.dll; do
  grep -qx "$file" <<<"$listing" || { echo "test-dotnet.sh: $nupkg has no $file" >&2; exit 1; }
done
unzip -p "$nupkg" runtimes/win-x86/native/angles_c.dll | file - | grep -q 'PE32 executable (DLL).*Intel 80386' ||
  { echo "test-dotnet.sh: the package's angles_c.dll is not a 32-bit Windows DLL" >&2; exit 1; }
unzip -p "$nupkg" Angles.nuspec | grep -q "<version>$version</version>" ||
  { echo "test-dotnet.sh: the package's version is not $version" >&2; exit 1; }

step "dotnet: the README's examples, from the installed package"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# block KIND NAME: the fenced block after the README's <!-- KIND: NAME --> line.
block() {
  awk -v mark="<!-- $1: $2 -->" '$0 == mark { found = 1; next }
    found == 1 && /^```/ { found = 2; next } found == 2 && /^```/ { exit } found == 2' dotnet/README.md
}
block example install >"$scratch/install.sh"
[ -s "$scratch/install.sh" ] || { echo "test-dotnet.sh: dotnet/README.md has no install block" >&2; exit 1; }
# The README's PWD is the top of the tree; the commands run in the scratch folder.
sed -i "s|\"\$PWD/build/dotnet\"|\"$PWD/$out\"|" "$scratch/install.sh"
(cd "$scratch" && bash -e install.sh </dev/null >/dev/null)
for example in Example.cs Many.cs Moves.cs; do
  block example "$example" >"$scratch/$example"
  [ -s "$scratch/$example" ] || { echo "test-dotnet.sh: dotnet/README.md has no $example" >&2; exit 1; }
  (cd "$scratch" && mcs -nologo -r:Angles.dll "$example")
done
for example in Example.cs Many.cs; do
  block output "$example" >"$scratch/$example.expected"
  (cd "$scratch" && mono "${example%.cs}.exe") >"$scratch/$example.out"
  diff -u "$scratch/$example.expected" "$scratch/$example.out"
done

# Moves.cs on random moves of every kind, written in every syntax.
/usr/bin/python3 scripts/random-moves-every-syntax.py "$scratch/moves.txt"
(cd "$scratch" && mono Moves.exe <moves.txt >moves.out)
build/release/angles-batch --no-progress <"$scratch/moves.txt" >"$scratch/moves.expected"
cmp "$scratch/moves.expected" "$scratch/moves.out"
head -n 40 "$scratch/moves.txt" | while read -r -a words; do build/release/angles "${words[@]}"; done \
  >"$scratch/program.out"
head -n 40 "$scratch/moves.out" | cmp "$scratch/program.out" -
echo "the README's examples: as shown; Moves.cs: $(wc -l <"$scratch/moves.txt") moves as angles-batch and angles write them"
