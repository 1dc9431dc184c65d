#!/usr/bin/env bash
# The Java package's suite: builds the jar as java/README.md says (one
# offline Maven run against Debian's repository: the JNI library, the
# classes, the tests under Surefire and JUnit 5, the jar) against the C
# library of build/release (built or brought up to date here; ANGLES_BUILD
# chooses another build directory), with the tests comparing every function
# with that build's angles-batch. Then it runs the README's examples as a
# reader does, from the jar alone, under -Xcheck:jni: their output against
# the README's, and its Moves.java on random moves against angles-batch and
# angles, byte for byte.
#   scripts/test-java.sh [MAVEN ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step.sh

build=${ANGLES_BUILD:-$PWD/build/release}
if [ -z "${ANGLES_BUILD:-}" ]; then
  step "the C library and the native programs: build/release"
  [ -f build/release/CMakeCache.txt ] || cmake --preset release >/dev/null
  cmake --build --preset release --target angles_c_static angles angles-batch >/dev/null
fi
version=$(sed -n 's/^#define ANGLES_VERSION "\(.*\)"$/\1/p' "$build/include/angles/angles_version.h")
jar=$PWD/java/target/angles-$version.jar

step "java: mvn package (the JNI library, the tests, the jar angles-$version.jar)"
rm -rf java/target/surefire-reports
# (Debian's Maven writes bare colour resets even to a pipe: dropped.)
(cd java && mvn --batch-mode --quiet package -Drevision="$version" -Dangles.build="$build" "$@") 2>&1 |
  sed 's/\x1b\[0m//g'
# One closing line for the whole suite, from Surefire's reports (Maven's own
# summary is not printed under --quiet).
awk '/^<testsuite / {
    for (i = 1; i <= NF; i++) if (split($i, kv, "=") == 2) { gsub(/[">]/, "", kv[2]); n[kv[1]] += kv[2] }
  }
  END { printf "%d passed, %d failed, %d skipped\n",
          n["tests"] - n["failures"] - n["errors"] - n["skipped"], n["failures"] + n["errors"], n["skipped"] }' \
  java/target/surefire-reports/TEST-*.xml

step "java: the README's examples, from the jar alone"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# block KIND NAME: the fenced block after the README's <!-- KIND: NAME --> line.
block() {
  awk -v mark="<!-- $1: $2 -->" '$0 == mark { found = 1; next }
    found == 1 && /^```/ { found = 2; next } found == 2 && /^```/ { exit } found == 2' java/README.md
}
run_java() { (cd "$scratch" && java -Xcheck:jni -cp "$jar" "$@"); }
for example in Example.java Many.java; do
  block example "$example" >"$scratch/$example"
  block output "$example" >"$scratch/$example.expected"
  [ -s "$scratch/$example" ] && [ -s "$scratch/$example.expected" ] || {
    echo "test-java.sh: java/README.md has no example and output $example" >&2
    exit 1
  }
  run_java "$example" >"$scratch/$example.out"
  diff -u "$scratch/$example.expected" "$scratch/$example.out"
done

# Moves.java on random moves of every kind, written in every syntax.
block example Moves.java >"$scratch/Moves.java"
/usr/bin/python3 scripts/random-moves-every-syntax.py "$scratch/moves.txt"
run_java Moves.java <"$scratch/moves.txt" >"$scratch/moves.out"
"$build/angles-batch" --no-progress <"$scratch/moves.txt" >"$scratch/moves.expected"
cmp "$scratch/moves.expected" "$scratch/moves.out"
# And against the program itself, one process a move, on the first moves.
head -n 40 "$scratch/moves.txt" | while read -r -a words; do "$build/angles" "${words[@]}"; done \
  >"$scratch/program.out"
head -n 40 "$scratch/moves.out" | cmp "$scratch/program.out" -
echo "the README's examples: as shown; Moves.java: $(wc -l <"$scratch/moves.txt") moves as angles-batch and angles write them"
