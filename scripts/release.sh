#!/usr/bin/env bash
# Builds every release package of the current version (the one in the
# project() line of CMakeLists.txt) with CPack, from the builds the tests use,
# into a directory (default dist/), with a SHA256SUMS file:
#   angles-VERSION-Linux-x86_64.tar.gz, angles_VERSION_amd64.deb  from build/release
#     (the tar.gz with the SQLite extension too, lib/angles.so)
#   angles_VERSION_i386.deb                                        from build/m32
#   libangles-c1_, libangles-dev_VERSION_{amd64,i386}.deb,
#   python3-angles_VERSION_amd64.deb,
#   libsqlite3-mod-angles_VERSION_amd64.deb (the SQLite extension),
#   postgresql-15-angles_VERSION_amd64.deb (the PostgreSQL 15 extension, PGXS)
#                                                        from scripts/make-debs.sh
#   angles-VERSION-win32.zip                                       from build/mingw
#     (the programs, and the C interface: angles_c.dll, its import library, angles.h)
#   angles-VERSION-cp3XX-...-linux_x86_64.whl  the Python package, for Debian's python3
#   angles-VERSION.tar.gz                        the Python package's sdist (python3-build)
#   angles-VERSION.tgz                           the npm package, from build/wasm
#   angles-VERSION.crate                         the Rust crate (cargo package)
#   angles-go-VERSION.zip                        the Go module's committed files
#   angles-VERSION.jar                           the Java package (java/), on build/release
#   Angles.VERSION.nupkg                         the C# package (dotnet/), on build/release
#                                                and build/mingw
# The packages are reproducible: the same commit gives the same bytes from
# any clone, at any path and time (scripts/check-reproducible.sh checks it).
# Usage: scripts/release.sh [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step.sh
out=${1:-dist}

# Every time stamp in the packages is the last commit's, unless the caller
# sets SOURCE_DATE_EPOCH: CPack (tar.gz, .deb, zip) and the wheel read it,
# and the sdist is repacked with it below. A zip's entries carry DOS times,
# which are local times, so the zone is UTC; the umask decides the modes of
# the directories cpack installs and of the files the builds write.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) || {
    echo "release.sh: not a git checkout: set SOURCE_DATE_EPOCH" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
umask 022

for preset in release m32 mingw; do
  echo "-- build/$preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" >/dev/null
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
if [ -z "$version" ]; then
  echo "release.sh: no project version in build/release/CMakeCache.txt" >&2
  exit 1
fi
packages=(
  "release angles-$version-Linux-x86_64.tar.gz"
  "release angles_${version}_amd64.deb"
  "m32 angles_${version}_i386.deb"
  "mingw angles-$version-win32.zip"
)

mkdir -p "$out"
# Only this version's packages, freshly made, stand beside SHA256SUMS.
rm -f "$out"/angles[-_]*.tar.gz "$out"/angles[-_]*.deb "$out"/angles[-_]*.zip \
  "$out"/libangles-*.deb "$out"/python3-angles_*.deb \
  "$out"/libsqlite3-mod-angles_*.deb "$out"/postgresql-*-angles_*.deb \
  "$out"/angles-*.whl "$out"/angles-*.tgz "$out"/angles-*.crate "$out"/angles-*.jar \
  "$out"/Angles.*.nupkg "$out"/SHA256SUMS
for preset in release m32 mingw; do
  rm -rf "build/$preset/packages"
  (cd "build/$preset" && cpack >/dev/null)
done
names=()
for entry in "${packages[@]}"; do
  read -r preset name <<<"$entry"
  if [ ! -f "build/$preset/packages/$name" ]; then
    echo "release.sh: cpack in build/$preset made no $name" >&2
    exit 1
  fi
  cp "build/$preset/packages/$name" "$out/"
  names+=("$name")
done

# The Python package's wheel, built as the README installs the package (a venv
# over Debian's packages, no index, no build isolation); the extension's CMake
# build in build/python-package/ is the one the Python tests keep.
wheel_venv=build/wheel-venv
rm -rf "$wheel_venv"
/usr/bin/python3 -m venv --system-site-packages "$wheel_venv"
PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 \
  "$wheel_venv/bin/pip" wheel --quiet --no-build-isolation --no-deps -w "$out" . >/dev/null
wheels=("$out"/angles-"$version"-*.whl)
if [ ! -f "${wheels[0]}" ]; then
  echo "release.sh: pip made no angles-$version wheel" >&2
  exit 1
fi
# Its files' modes are the checkout's, which follow the cloner's umask:
# made 644 and 755 (scripts/repack-reproducibly.py).
/usr/bin/python3 scripts/repack-reproducibly.py wheel "${wheels[0]}"
names+=("${wheels[0]##*/}")

# The library packages, the wheel's module and the SQL extensions as Debian
# packages.
debs=$(bash scripts/make-debs.sh "$out" "${wheels[0]}")
mapfile -t debs <<<"$debs"
names+=("${debs[@]}")

# The Python package's sdist: the files MANIFEST.in names, which are all the
# extension's CMake build configures. No isolation: the build tools are
# Debian's. setuptools merges an earlier SOURCES.txt into the new file list,
# so the one of the last build goes first.
if ! /usr/bin/python3 -c 'import build' 2>/dev/null; then
  echo "release.sh: the sdist needs python3 -m build (Debian's python3-build)" >&2
  exit 1
fi
rm -rf python/angles.egg-info
/usr/bin/python3 -m build --sdist --no-isolation -o "$out" . >/dev/null
sdist=angles-$version.tar.gz
if [ ! -f "$out/$sdist" ]; then
  echo "release.sh: python3 -m build made no $sdist" >&2
  exit 1
fi
# Its members sorted, owned by root, of the commit's time and of modes 644 and
# 755 (scripts/repack-reproducibly.py).
/usr/bin/python3 scripts/repack-reproducibly.py sdist "$out/$sdist" "$SOURCE_DATE_EPOCH"
names+=("$sdist")

# The npm package: the wasm preset's module and the package's files, packed
# by npm (the same bytes for the same tree).
cmake --preset wasm >/dev/null
cmake --build --preset wasm --target angles_wasm >/dev/null
npm_tarball=angles-$version.tgz
rm -f "build/wasm/$npm_tarball"
(cd build/wasm/npm && npm pack --pack-destination .. --loglevel=warn >/dev/null)
cp "build/wasm/$npm_tarball" "$out/"
names+=("$npm_tarball")

# The Rust crate: cargo packs the committed files rust/Cargo.toml includes
# (with the times and modes of its own choosing), and builds the packed crate
# against build/release's archive to check it. Debian's toolchain where it is
# installed, as scripts/test-rust.sh takes it: another cargo writes another
# Cargo.toml into the crate.
crate_version=$(sed -n 's/^version = "\(.*\)"$/\1/p' rust/Cargo.toml | head -n 1)
if [ "$crate_version" != "$version" ]; then
  echo "release.sh: rust/Cargo.toml's version is $crate_version, the project's $version" >&2
  exit 1
fi
cargo=cargo
if [ -x /usr/bin/cargo ] && [ -x /usr/bin/rustc ]; then
  cargo=/usr/bin/cargo
  export RUSTC=/usr/bin/rustc RUSTDOC=/usr/bin/rustdoc
fi
crate=angles-$version.crate
rm -rf build/rust-package
(cd rust && CARGO_TARGET_DIR="$PWD/../build/rust-package" ANGLES_C_LIB_DIR="$PWD/../build/release" \
  "$cargo" package --offline --quiet)
cp "build/rust-package/package/$crate" "$out/"
names+=("$crate")

# The Go module: its committed files under angles-go-VERSION/, sorted, of
# the commit's time and of modes 644 and 755.
go_zip=angles-go-$version.zip
git ls-files -z go | /usr/bin/python3 -c '
import os, sys, time, zipfile
out, prefix, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
names = sorted(n for n in sys.stdin.read().split("\0") if n)
stamp = time.gmtime(max(epoch, 315532800))[:6]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for name in names:
        info = zipfile.ZipInfo(prefix + name[len("go/"):], stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 3
        mode = 0o755 if os.stat(name).st_mode & 0o100 else 0o644
        info.external_attr = (0o100000 | mode) << 16
        with open(name, "rb") as f:
            z.writestr(info, f.read())
' "$out/$go_zip" "angles-go-$version/" "$SOURCE_DATE_EPOCH"
names+=("$go_zip")

# The Java package: the jar of one offline Maven run without its tests
# (scripts/test-java.sh runs them), its entries of the time SOURCE_DATE_EPOCH.
jar=angles-$version.jar
rm -rf java/target
(cd java && mvn --batch-mode --quiet package -DskipTests -Drevision="$version" \
  -Dangles.build="$PWD/../build/release" -Dproject.build.outputTimestamp="$SOURCE_DATE_EPOCH") 2>&1 |
  sed 's/\x1b\[0m//g'
cp "java/target/$jar" "$out/"
# Its entries' modes are those of the checkout and of the builder's umask:
# made 644 and 755 as the wheel's (the same rewrite of a zip).
/usr/bin/python3 scripts/repack-reproducibly.py wheel "$out/$jar"
names+=("$jar")

# The C# package, from the release build's shared library and the Windows
# DLL; dotnet/build.sh makes it the same bytes for the same files.
nupkg=$(bash dotnet/build.sh build/dotnet-release)
cp "$nupkg" "$out/"
names+=("${nupkg##*/}")

(cd "$out" && sha256sum "${names[@]}" >SHA256SUMS)

echo "angles $version: packages in $out/"
(cd "$out" && stat -c '%n %s' "${names[@]}" SHA256SUMS | awk '{ printf "  %-44s %9d bytes\n", $1, $2 }')
