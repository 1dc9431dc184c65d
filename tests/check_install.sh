#!/bin/sh
# Installs the build into a scratch prefix, checks what was installed (the
# programs, their manual pages, the version), then builds and runs a separate
# consumer of the library two ways: with find_package (which must also refuse
# a version of another major number) and with pkg-config, each with the
# include form <angles/...> and with the deprecated flat names.
#   check_install.sh <build dir> <source dir of the consumer> <scratch dir> <version>
#                    <C++ compiler> <1 if angles-batch is built, else 0>
set -eu
build=$1
consumer=$2
scratch=$3
version=$4
cxx=$5
with_batch=$6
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

# find_package(angles 1.0 REQUIRED), as the consumer asks.
cmake -S "$consumer" -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$scratch/consumer" >/dev/null
"$scratch/consumer/consumer"
"$scratch/consumer/consumer_flat"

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
# shellcheck disable=SC2046 # the flags are separate words
"$cxx" -std=c++17 -o "$scratch/consumer-pkg-config" "$consumer/main.cpp" \
  $(pkg-config --cflags --libs angles)
"$scratch/consumer-pkg-config"
# shellcheck disable=SC2046
"$cxx" -std=c++17 -o "$scratch/consumer-flat-pkg-config" "$consumer/flat_names.cpp" \
  $(pkg-config --cflags --libs angles)
"$scratch/consumer-flat-pkg-config"
