#!/bin/sh
# Installs the build into a scratch prefix, checks what was installed (the
# programs, their manual pages, the version), then builds and runs a separate
# consumer of the library two ways: with find_package (which must also refuse
# a version of another major number) and with pkg-config, each with the
# include form <angles/...> and with the deprecated flat names. Then the C
# interface: the C test program (tests/c) built with find_package and with
# pkg-config, against the shared library and the archive, and run.
#   check_install.sh <build dir> <source dir of the consumer> <scratch dir> <version>
#                    <C++ compiler> <1 if angles-batch is built, else 0>
#                    <C compiler> <source dir of the C consumer> <source dir>
set -eu
build=$1
consumer=$2
scratch=$3
version=$4
cxx=$5
with_batch=$6
cc=$7
c_consumer=$8
source=$9
rm -rf "$scratch"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

test -x "$prefix/bin/angles"
"$prefix/bin/angles" 0 0 0 3 4 0 | grep -q 'uX=45 uY=90'
test -f "$prefix/share/man/man1/angles.1"
if [ "$with_batch" = 1 ]; then
  test -x "$prefix/bin/angles-batch"
  test -f "$prefix/share/man/man1/angles-batch.1"
  "$prefix/bin/angles-batch" --version | grep -qF "$version"
  echo 0 0 0 3 4 0 | "$prefix/bin/angles-batch" | grep -q 'uX=45 uY=90'
else
  test ! -e "$prefix/share/man/man1/angles-batch.1"
fi

# The exported targets carry the installed headers only: nothing of the
# source tree (src/ holds what is not installed).
if grep -n 'INTERFACE_INCLUDE_DIRECTORIES.*/src' "$prefix"/lib/cmake/angles/*.cmake; then
  echo "an installed target names a source folder" >&2
  exit 1
fi

# The headers are the interface alone; a private one planted among them is
# caught, both a helper that needs the source tree and one that needs nothing.
sh "$source/tests/check_installed_headers.sh" "$prefix" "$source/docs/layout.md" "$cxx" "$cc"
for planted in src/app/decimal_text.h src/stream/byte_order_mark.h; do
  cp "$source/$planted" "$prefix/include/angles/app/"
  if sh "$source/tests/check_installed_headers.sh" "$prefix" "$source/docs/layout.md" "$cxx" "$cc" \
      >/dev/null 2>&1; then
    echo "the installed headers' check let a planted $planted pass" >&2
    exit 1
  fi
  rm "$prefix/include/angles/app/$(basename "$planted")"
done

# find_package(angles 1.0 REQUIRED), as the consumer asks.
cmake -S "$consumer" -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$scratch/consumer" >/dev/null
"$scratch/consumer/consumer"
"$scratch/consumer/consumer_flat"
"$scratch/consumer/consumer_text_name"

# The version file: a later major version is not this package.
major=${version%%.*}
if cmake -S "$consumer" -B "$scratch/consumer-next-major" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DANGLES_REQUIRED_VERSION="$((major + 1)).0" >/dev/null 2>&1; then
  echo "find_package accepted version $((major + 1)).0 of angles $version" >&2
  exit 1
fi

# pkg-config, from the file installed beside the CMake package.
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
test "$(pkg-config --modversion angles)" = "$version"
# The C++ library by name, the shared C interface beside it notwithstanding.
pkg-config --libs angles | grep -q -- '-langles\( \|$\)' ||
  { echo "angles.pc does not link -langles: $(pkg-config --libs angles)" >&2; exit 1; }
# shellcheck disable=SC2046 # the flags are separate words
"$cxx" -std=c++17 -o "$scratch/consumer-pkg-config" "$consumer/main.cpp" \
  $(pkg-config --cflags --libs angles)
"$scratch/consumer-pkg-config"
# shellcheck disable=SC2046
"$cxx" -std=c++17 -o "$scratch/consumer-flat-pkg-config" "$consumer/flat_names.cpp" \
  $(pkg-config --cflags --libs angles)
"$scratch/consumer-flat-pkg-config"

# ---- the C interface ----
libdir=$prefix/lib
soname=libangles_c.so.${version%%.*}
test -f "$libdir/libangles_c.so.$version"
[ "$(readlink "$libdir/$soname")" = "libangles_c.so.$version" ]
[ "$(readlink "$libdir/libangles_c.so")" = "$soname" ]
test -f "$libdir/libangles_c.a"
test -f "$prefix/include/angles/angles.h"
# A program linked to the shared library finds it by LD_LIBRARY_PATH (the
# CMake build gives its programs an rpath into the prefix instead), and needs
# no C++ runtime: the library names none.
if readelf -d "$libdir/libangles_c.so.$version" | grep -q 'NEEDED.*\(libstdc++\|libgcc_s\)'; then
  echo "libangles_c.so needs a C++ runtime:" >&2
  readelf -d "$libdir/libangles_c.so.$version" | grep NEEDED >&2
  exit 1
fi

# find_package: angles::angles_c_shared and angles::angles_c_static.
cmake -S "$c_consumer" -B "$scratch/c-consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_COMPILER="$cc" >/dev/null
cmake --build "$scratch/c-consumer" >/dev/null
"$scratch/c-consumer/consumer_c_shared"
"$scratch/c-consumer/consumer_c_static"
ldd "$scratch/c-consumer/consumer_c_shared" | grep -q "$libdir/$soname" ||
  { echo "consumer_c_shared does not load $libdir/$soname" >&2; exit 1; }
if ldd "$scratch/c-consumer/consumer_c_static" | grep -q 'libangles'; then
  echo "consumer_c_static loads libangles" >&2
  exit 1
fi

# pkg-config: angles-c (shared), angles-c-static (the archive; --static adds
# the C++ runtime and libm).
test "$(pkg-config --modversion angles-c)" = "$version"
test "$(pkg-config --modversion angles-c-static)" = "$version"
c_source=$c_consumer/../angles_c_test.c
c_flags="-std=c99 -Wall -Wextra -Werror -pedantic -pthread"
# shellcheck disable=SC2046,SC2086 # the flags are separate words
"$cc" $c_flags -o "$scratch/c-pkg-config-shared" "$c_source" $(pkg-config --cflags --libs angles-c)
LD_LIBRARY_PATH=$libdir "$scratch/c-pkg-config-shared"
# shellcheck disable=SC2046,SC2086
"$cc" $c_flags -o "$scratch/c-pkg-config-static" "$c_source" \
  $(pkg-config --static --cflags --libs angles-c-static)
"$scratch/c-pkg-config-static"
if ldd "$scratch/c-pkg-config-static" | grep -q 'libangles'; then
  echo "c-pkg-config-static loads libangles" >&2
  exit 1
fi
echo "C interface: find_package and pkg-config, shared and static: all checks passed"
