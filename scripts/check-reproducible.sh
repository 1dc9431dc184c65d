#!/usr/bin/env bash
# The release is reproducible: scripts/release.sh run in two fresh clones of
# the current commit, at two different paths, one after the other (so at
# different times), with different umasks and time zones, must make the same
# SHA256SUMS. Where a package differs, diffoscope shows how, and the check
# fails. The clones are made in /tmp and removed at the end.
#
# Usage: scripts/check-reproducible.sh [DIST]
#   DIST: the packages release.sh has already made from this tree (its
#   SHA256SUMS beside them), taken as the first run when the tree is the
#   commit itself: then one fresh clone is built, not two.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step.sh

commit=$(git rev-parse --verify HEAD)
# Both clones sit in one scratch directory under names of different length
# and depth, so a path that reaches a package shows as a difference.
scratch=$(mktemp -d /tmp/angles-reproducible.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# release_in DIR UMASK TZ: a fresh clone of the commit at DIR, and its release
# into DIR/dist, with that umask and time zone for the clone and the build.
# The clone's builds leave the test suites out (configured so before
# release.sh configures them again, which keeps the cached choice): no test
# is in a package, the build takes a third of the time, and the packages of
# a tree built with its tests must be the same bytes.
release_in() {
  local dir=$1 mask=$2 zone=$3 started elapsed preset
  mkdir -p "$(dirname "$dir")"
  started=$(date +%s)
  # (errexit does not hold in a subshell whose status is tested: each step
  # is chained.)
  (
    umask "$mask" && export TZ="$zone" &&
      git clone --quiet --no-checkout --no-hardlinks "$PWD" "$dir" &&
      git -C "$dir" checkout --quiet --detach "$commit" && cd "$dir" &&
      for preset in release m32 mingw; do
        cmake --preset "$preset" -DANGLES_BUILD_TESTS=OFF >>"$dir.log" 2>&1 || exit 1
      done &&
      bash scripts/release.sh dist >>"$dir.log" 2>&1
  ) || {
    cat "$dir.log" 2>/dev/null || true
    echo "FAILED: the release in a fresh clone at $dir" >&2
    exit 1
  }
  elapsed=$(($(date +%s) - started))
  echo "release at $dir (umask $mask, TZ=$zone): $elapsed s"
}

first=""
if [ -n "${1:-}" ]; then
  # Untracked files count too: the sdist takes every file of its folders.
  if [ -n "$(git status --porcelain)" ]; then
    echo "the tree differs from $commit: its packages are not the commit's;" \
      "two fresh clones instead"
  elif [ ! -f "$1/SHA256SUMS" ]; then
    echo "FAILED: no SHA256SUMS in $1" >&2
    exit 1
  else
    first=$(cd "$1" && pwd)
    echo "first run: the packages of this tree in $first"
  fi
fi
if [ -z "$first" ]; then
  release_in "$scratch/a/angles" 022 UTC
  first=$scratch/a/angles/dist
fi
release_in "$scratch/x/y/angles-2" 002 Pacific/Kiritimati
second=$scratch/x/y/angles-2/dist

if cmp -s "$first/SHA256SUMS" "$second/SHA256SUMS"; then
  echo "reproducible: the same SHA256SUMS from both runs of $commit:"
  sed 's/^/  /' "$first/SHA256SUMS"
  exit 0
fi

echo "NOT reproducible: the two runs' SHA256SUMS differ:"
diff "$first/SHA256SUMS" "$second/SHA256SUMS" || true
# diffoscope unpacks each pair of differing packages down to the bytes that
# differ (install-test-deps.sh installs it).
if ! command -v diffoscope >/dev/null 2>&1; then
  echo "FAILED: the packages differ, and diffoscope is not installed to show how" >&2
  exit 1
fi
while read -r _ name; do
  name=${name#\*}
  if [ -f "$second/$name" ]; then
    step "diffoscope $name"
    diffoscope --no-progress --text - --max-text-report-size 400000 \
      "$first/$name" "$second/$name" || true
  else
    echo "$name: made by the first run only"
  fi
done < <(diff <(sort "$first/SHA256SUMS") <(sort "$second/SHA256SUMS") | sed -n 's/^< //p')
echo "FAILED: the release is not reproducible" >&2
exit 1
