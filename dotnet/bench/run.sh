#!/usr/bin/env bash
# Moves per second of the C# package's ComputeMany beside the C interface's
# angles_compute_many, in one run, on the same moves (a timing program, not
# a test):  dotnet/bench/run.sh [MOVES [ROUNDS [THREADS]]]
# Needs build/release and build/dotnet (scripts/test-dotnet.sh makes both).
set -euo pipefail
cd "$(dirname "$0")/../.."
moves=${1:-2000000} rounds=${2:-5} threads=${3:-4}
out=build/bench-bindings
mkdir -p "$out"
cc -std=c99 -O2 -Wall -Wextra -Werror -Ibuild/release/include -Iinclude java/bench/compute_many.c \
  build/release/libangles_c.a -lstdc++ -lm -o "$out/compute_many"
cp build/dotnet/Angles.dll build/dotnet/libangles_c.so "$out/"
mcs -nologo -optimize -r:"$out/Angles.dll" -out:"$out/ComputeManyBench.exe" dotnet/bench/ComputeManyBench.cs
"$out/compute_many" "$moves" "$rounds"
mono "$out/ComputeManyBench.exe" "$moves" "$rounds" "$threads"
