#!/usr/bin/env bash
# The 32-bit builds: i686 Linux (-m32) with the whole native suite, and the
# 32-bit Windows program with its tests under Wine. The Windows programs'
# end-to-end tests and the domain's reference dump come from the native
# build in build/release, brought up to date here (scripts/test-all.sh has
# built and tested it already).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step.sh

step "native x86-64: the end-to-end tests and the domain dump that the 32-bit builds meet"
[ -f build/release/CMakeCache.txt ] || cmake --preset release >/dev/null
cmake --build --preset release --target program_test batch_program_test trap_report_test \
  domain_dump >/dev/null
# The dump its own suite writes and checks (domain_dump_digest), when that
# suite has not run.
[ -f build/release/domain.txt ] || ctest --preset release -R '^domain_dump_digest$'

step "i686 Linux (-m32): build and test"
cmake --preset m32
cmake --build --preset m32
ctest --preset m32

step "32-bit Windows (MinGW-w64): build"
cmake --preset mingw
cmake --build --preset mingw

step "Wine: a fresh prefix"
. scripts/wine-prefix.sh
wine_prefix_start
trap wine_prefix_cleanup EXIT

step "Windows: unit tests, image checks and the domain dump under Wine"
ctest --preset mingw

step "Windows: the end-to-end table against angles.exe"
build/release/tests/program_test --windows wine build/mingw/angles.exe

step "Windows: the end-to-end table against angles-batch.exe"
build/release/tests/batch_program_test --version-is "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/mingw/CMakeCache.txt)" \
  --windows wine build/mingw/angles-batch.exe

step "Windows: the trap safety net"
build/release/tests/trap_report_test wine build/mingw/tests/trap_probe.exe

step "Windows: command lines through splitCommandLine"
wine build/mingw/tests/command_line_probe.exe "a b" "" $'x\ty' 'back\slash' 'tail\' '  7' plain \
  </dev/null | tr -d '\r' > build/mingw/command_line_probe.out
diff -u tests/command_line_probe.expected build/mingw/command_line_probe.out
echo "command lines split as expected"

step "the whole domain, bit for bit: x86-64, i686 Linux, Windows"
# The dumps each suite wrote (its domain_dump_digest test).
tail -n 1 build/release/domain.txt
cmp build/release/domain.txt build/m32/domain.txt
cmp build/release/domain.txt build/mingw/domain.txt
echo "domain results identical on all three builds"
