#!/usr/bin/env bash
# The Python package's suite: installs the package the way the README says
# (a venv over Debian's packages, pip without build isolation) into a scratch
# venv, builds the tests' probe module (tests/python/probe, which the package
# does not ship) into build/python-probe, then runs tests/python with
# Debian's interpreter and pytest against that installation and the native
# programs of build/release (built or brought up to date here; ANGLES_PROGRAM
# and ANGLES_BATCH choose others). The extension's CMake build stays in
# build/python-package/ between runs, so a second run only rebuilds what
# changed.
#   scripts/test-python.sh [PYTEST ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step.sh
# pip needs nothing from an index: the build runs without isolation and the
# package's one dependency, numpy, is Debian's.
export PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1

python=/usr/bin/python3
venv=build/python-venv

if [ -z "${ANGLES_PROGRAM:-}" ] || [ -z "${ANGLES_BATCH:-}" ]; then
  step "the native programs: build/release"
  [ -f build/release/CMakeCache.txt ] || cmake --preset release >/dev/null
  cmake --build --preset release --target angles angles-batch >/dev/null
  export ANGLES_PROGRAM=${ANGLES_PROGRAM:-$PWD/build/release/angles}
  export ANGLES_BATCH=${ANGLES_BATCH:-$PWD/build/release/angles-batch}
fi

step "the package, installed as the README installs it, into $venv"
# Only the compiled objects are kept from earlier runs: setuptools' copies of
# the package's files would keep a file the tree no longer has.
rm -rf "$venv" build/python-package/lib.* build/python-package/bdist.*
"$python" -m venv --system-site-packages "$venv"
"$venv/bin/pip" install --quiet --no-build-isolation .
"$venv/bin/python" - <<'EOF'
import sys
import angles
if not angles.__file__.startswith(sys.prefix):
    sys.exit(f"angles comes from {angles.__file__}, not from the venv {sys.prefix}")
print(f"angles {angles.__version__} from {angles.__file__}")
EOF

step "the tests' probe module, into build/python-probe"
cmake -S tests/python/probe -B build/python-probe -DPython3_EXECUTABLE="$PWD/$venv/bin/python" \
  -DCMAKE_LIBRARY_OUTPUT_DIRECTORY="$PWD/build/python-probe" >/dev/null
cmake --build build/python-probe >/dev/null
export ANGLES_PYTHON_PROBE_DIR=$PWD/build/python-probe

step "tests/python"
# The venv's interpreter is Debian's, and sees Debian's pytest, hypothesis,
# pandas and dask through --system-site-packages.
status=0
"$venv/bin/python" -m pytest -p no:cacheprovider -q tests/python "$@" || status=$?
if [ "$status" -eq 5 ]; then
  echo "test-python.sh: pytest collected no tests" >&2
  exit 1
fi
exit "$status"
