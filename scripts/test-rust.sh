#!/usr/bin/env bash
# The Rust crate's suite (rust/): builds the C library in build/release
# (brought up to date here), installs it into build/c-prefix as a user
# would, and runs `cargo test --offline` with the crate finding the library
# through pkg-config's angles-c-static, against the native programs of
# build/release (ANGLES_PROGRAM and ANGLES_BATCH choose others). The toolchain
# is Debian's (/usr/bin/cargo and rustc, the oldest the crate supports) where
# it is installed, else the cargo on PATH; CARGO chooses another. The build
# stays in build/rust-target between runs.
#   scripts/test-rust.sh [CARGO TEST ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step.sh

. scripts/c-prefix.sh

if [ -z "${CARGO:-}" ] && [ -x /usr/bin/cargo ] && [ -x /usr/bin/rustc ]; then
  CARGO=/usr/bin/cargo
  export RUSTC=/usr/bin/rustc RUSTDOC=/usr/bin/rustdoc
fi
cargo=${CARGO:-cargo}
export CARGO_TARGET_DIR=$PWD/build/rust-target

step "rust/: cargo test ($("$cargo" --version), $("${RUSTC:-rustc}" --version))"
log=build/rust-test.log
status=0
# Every test binary runs, also after one fails; the passing tests' own lines
# are left to the log.
(cd rust && "$cargo" test --offline --no-fail-fast "$@") 2>&1 | tee "$log" |
  sed -E '/^test .* \.\.\. ok$/d' || status=$?
# One closing line for the whole crate: the sums of cargo's "test result:"
# lines (every test binary and the doc tests).
awk '/^test result: / { passed += $4; failed += $6; ignored += $8; runs++ }
  END { if (runs == 0) { print "test-rust.sh: cargo ran no tests" > "/dev/stderr"; exit 1 }
        printf "%d passed, %d failed, %d skipped\n", passed, failed, ignored }' "$log"
exit "$status"
