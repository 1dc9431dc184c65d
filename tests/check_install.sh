#!/bin/sh
# Installs the build into a scratch prefix, then builds and runs a separate
# project that finds it with find_package.
#   check_install.sh <build dir> <source dir of the consumer> <scratch dir>
set -eu
build=$1
consumer=$2
scratch=$3
rm -rf "$scratch"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
test -x "$scratch/prefix/bin/angles"
"$scratch/prefix/bin/angles" 0 0 0 3 4 0 | grep -q 'uX=45 uY=90'
test -x "$scratch/prefix/bin/angles-batch"
echo 0 0 0 3 4 0 | "$scratch/prefix/bin/angles-batch" | grep -q 'uX=45 uY=90'
cmake -S "$consumer" -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$scratch/prefix" >/dev/null
cmake --build "$scratch/consumer" >/dev/null
"$scratch/consumer/consumer"
