# shellcheck shell=bash
# The preamble of every script here, sourced once the script has changed to
# the top of the tree:  cd "$(dirname "$0")/.." && . scripts/step.sh
#
# One build job and one test per core, unless the caller chose otherwise
# (the presets name no job count: CMake 3.25 reads these two variables).
: "${CMAKE_BUILD_PARALLEL_LEVEL:=$(nproc)}" "${CTEST_PARALLEL_LEVEL:=$(nproc)}"
export CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL

# The heading of one step of the test command, with the seconds since the
# command started, so a slow step shows in the log of any machine. A script
# run by itself counts from its own start.
: "${ANGLES_TEST_START:=$(date +%s)}"
export ANGLES_TEST_START
step() { printf '\n==== %s ==== [%d s]\n' "$*" "$(($(date +%s) - ANGLES_TEST_START))"; }
