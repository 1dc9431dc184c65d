#!/usr/bin/env bash
# Moves per second of the Java package's computeMany beside the C
# interface's angles_compute_many, in one run, on the same moves (a timing
# program, not a test):  java/bench/run.sh [MOVES [ROUNDS [THREADS]]]
# Needs build/release and the jar (scripts/test-java.sh makes both).
set -euo pipefail
cd "$(dirname "$0")/../.."
moves=${1:-2000000} rounds=${2:-5} threads=${3:-4}
version=$(sed -n 's/^#define ANGLES_VERSION "\(.*\)"$/\1/p' build/release/include/angles/angles_version.h)
mkdir -p build/bench-bindings
cc -std=c99 -O2 -Wall -Wextra -Werror -Ibuild/release/include -Iinclude java/bench/compute_many.c build/release/libangles_c.a \
  -lstdc++ -lm -o build/bench-bindings/compute_many
build/bench-bindings/compute_many "$moves" "$rounds"
java -cp "java/target/angles-$version.jar" java/bench/ComputeManyBench.java "$moves" "$rounds" "$threads"
