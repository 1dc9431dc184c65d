#!/usr/bin/env bash
# The whole-degree bound checked by machine: every Gappa script of proofs/,
# with whole_degree.h's constants filled in (proofs/instantiate.py), must be
# proved; every constant of the header's budget must be the goal or the
# hypothesis of one of them; and the proofs must be able to fail: without the
# arctangent's accuracy, with m claimed at 2 units of 2^-62 (below the
# proved 12.4 u = 3.1 units), and with the engine's slack for the squares
# claimed at 2^-30 (below 2^-30 + 2^-51), a goal is not proved.
#
#   check_proofs.sh ROOT
#
# Without gappa: skipped (77), unless CI is set, where that is a failure.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
python=/usr/bin/python3
instantiate=$root/proofs/instantiate.py

if ! command -v gappa >/dev/null 2>&1; then
  if [ -n "${CI:-}" ]; then
    echo "gappa is missing (scripts/install-test-deps.sh installs it)" >&2
    exit 1
  fi
  echo "gappa is missing: proofs not checked" >&2
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# prove SCRIPT [instantiate.py options]: 0 when gappa proves every goal.
prove() {
  local script=$1
  shift
  "$python" "$instantiate" "$root" "$root/proofs/$script" "$@" >"$work/script.g"
  gappa "$work/script.g" >"$work/out" 2>&1
}

for path in "$root"/proofs/*.g; do
  script=$(basename "$path")
  if prove "$script"; then
    echo "proved: $script"
    grep -E '^  [a-zA-Z(].* in \[' "$work/out" | sed -E 's/-?[0-9]+b-?[0-9]+ \{([^,]*), [^}]*\}/\1/g; s/^/    /' || true
  else
    echo "NOT PROVED: $script" >&2
    cat "$work/out" >&2
    failures=$((failures + 1))
  fi
done

# Every term of the budget has a proof: each constant of the bound namespace
# (but the units and the sums the header checks itself) is a field of some
# script.
terms=$(sed -n '/^namespace bound {/,/^}  \/\/ namespace bound/p' "$root/src/angles/whole_degree.h" |
  sed -nE 's/^inline constexpr std::uint64_t (k[A-Za-z]+) =.*/\1/p' |
  grep -vxE 'kPerU|kPerUnit|kBudget')
for term in $terms kBoundUnits kMarginUnits kRatioSlackUnits; do
  if ! grep -q "@$term+\?@" "$root"/proofs/*.g; then
    echo "NO PROOF: $term of whole_degree.h is in no script of proofs/" >&2
    failures=$((failures + 1))
  fi
done

# must_fail WHY SCRIPT [options]: the proof must not go through.
must_fail() {
  local why=$1
  shift
  if prove "$@"; then
    echo "PROVED ALTHOUGH $why: $*" >&2
    failures=$((failures + 1))
  else
    echo "not proved, as it must not be, $why:"
    grep -A3 'not satisfied' "$work/out" | sed 's/^/    /'
  fi
}
must_fail "the arctangent's error is left unbounded" small_branch.g --drop arctangent
must_fail "m is claimed at 2 units of 2^-62" margin.g --set kBoundUnits=2
must_fail "the squares' slack is claimed at 2^-30" squares.g --set kRatioSlackUnits=4294967296

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
