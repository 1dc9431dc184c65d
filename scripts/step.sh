# The heading of one step of the test command, with the seconds since the
# command started, so a slow step shows in the log of any machine.
: "${ANGLES_TEST_START:=$(date +%s)}"
export ANGLES_TEST_START
step() { printf '\n==== %s ==== [%d s]\n' "$*" "$(($(date +%s) - ANGLES_TEST_START))"; }
