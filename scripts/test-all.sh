#!/usr/bin/env bash
# The whole suite: installs what the tests need (only when missing), then
# builds and runs every configuration the project is tested in.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-test-deps.sh

step() { printf '\n==== %s ====\n' "$*"; }

step "native x86-64: build and test"
cmake --preset release
cmake --build --preset release
ctest --preset release

bash scripts/test-platforms.sh
bash scripts/test-quality.sh
step "all suites passed"
