#!/usr/bin/env bash
# The Go module's suite (go/): builds the C library in build/release
# (brought up to date here), installs it into build/c-prefix as a user
# would, and runs `go test ./...` with cgo finding the library through
# pkg-config's angles-c-static, against the native programs of build/release
# (ANGLES_PROGRAM and ANGLES_BATCH choose others). Nothing comes from the
# network (GOPROXY=off); cgo's strictest pointer checks are on
# (GODEBUG=cgocheck=2). The build cache stays in build/go-cache.
#   scripts/test-go.sh [GO TEST ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step.sh

. scripts/c-prefix.sh

export GOPROXY=off GOFLAGS=-mod=mod GOCACHE=$PWD/build/go-cache GODEBUG=cgocheck=2 CGO_ENABLED=1

step "go/: go test ($(go version))"
log=build/go-test.log
status=0
# -count=1: the results are never taken from the cache, which does not see
# the C library change. The passing tests' own lines are left to the log.
(cd go && go test -count=1 -v "$@" ./...) 2>&1 | tee "$log" |
  sed -E '/^=== (RUN|PAUSE|CONT)/d; /^ *--- PASS: /d' || status=$?
# One closing line for the module, from go test's own lines.
awk '/^ *--- PASS: / { passed++ } /^ *--- FAIL: / { failed++ } /^ *--- SKIP: / { skipped++ }
  END { if (passed + failed == 0) { print "test-go.sh: go test ran no tests" > "/dev/stderr"; exit 1 }
        printf "%d passed, %d failed, %d skipped\n", passed, failed, skipped }' "$log"
exit "$status"
