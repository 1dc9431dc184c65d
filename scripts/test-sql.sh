#!/usr/bin/env bash
# The SQL extensions' suites, against angles-batch of build/release (built or
# brought up to date here, with the SQLite extension):
#   SQLite      tests/sql/sqlite with pytest, on build/release/angles.so
#   PostgreSQL  the extension built with PGXS into build/postgresql, installed
#               into a scratch copy of the server's installation, and its
#               regression tests (tests/sql/postgresql) run by pg_regress
#               (installcheck) on a scratch cluster of its own
#               (tests/sql/postgresql/scratch-cluster.sh), stopped on exit
# Both compare the same 10^6 random moves with angles-batch.
#   scripts/test-sql.sh [sqlite|postgresql]...   (both when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step.sh
top=$PWD
suites=("$@")
[ "${#suites[@]}" -gt 0 ] || suites=(sqlite postgresql)

step "build/release: angles-batch and the SQLite extension"
[ -f build/release/CMakeCache.txt ] || cmake --preset release >/dev/null
cmake --build --preset release --target angles-batch angles_sqlite >/dev/null
batch=$top/build/release/angles-batch

# Everything the tests write outside build/, where the server's user can
# read it (the tree may be in a home folder it cannot enter).
scratch=$(mktemp -d "${TMPDIR:-/tmp}/angles-sql.XXXXXX")
. tests/sql/postgresql/scratch-cluster.sh
trap 'pg_scratch_stop; rm -rf "$scratch"' EXIT
chmod 755 "$scratch"

step "10^6 random moves and angles-batch's answers"
/usr/bin/python3 tests/sql/random_moves.py 1000000 20261222 >"$scratch/moves.csv"
"$batch" --csv "$scratch/moves.csv" >"$scratch/batch.csv"
head -n 100000 "$scratch/moves.csv" | "$batch" >"$scratch/batch.lines"
head -n 1000 "$scratch/moves.csv" | "$batch" --explain >"$scratch/batch.explained"
grep -v '^#' tests/data/moves.tsv | grep . >"$scratch/known.tsv"
chmod 644 "$scratch"/*
export ANGLES_SQL_MOVES=$scratch/moves.csv ANGLES_SQL_CSV=$scratch/batch.csv \
  ANGLES_SQL_LINES=$scratch/batch.lines ANGLES_SQL_EXPLAINED=$scratch/batch.explained \
  ANGLES_SQL_KNOWN=$scratch/known.tsv ANGLES_BATCH=$batch

for suite in "${suites[@]}"; do
  case $suite in
    sqlite)
      step "SQLite: tests/sql/sqlite"
      ANGLES_SQLITE_EXTENSION=$top/build/release/angles \
        /usr/bin/python3 -m pytest -p no:cacheprovider -q tests/sql/sqlite
      ;;
    postgresql)
      step "PostgreSQL: the extension, with PGXS, into build/postgresql"
      mkdir -p build/postgresql
      pgxs=(make -s -C build/postgresql -f "$top/src/bindings/postgresql/Makefile"
            ANGLES_BUILD="$top/build/release")
      "${pgxs[@]}"
      "${pgxs[@]}" install DESTDIR="$scratch/server" >/dev/null
      step "PostgreSQL: a scratch cluster, and pg_regress on it (installcheck)"
      mkdir -p "$scratch/server"
      pg_scratch_start "$scratch/server"
      status=0
      "${pgxs[@]}" installcheck || status=$?
      if [ "$status" -ne 0 ] && [ -f build/postgresql/regression.diffs ]; then
        cat build/postgresql/regression.diffs >&2
      fi
      pg_scratch_stop
      [ "$status" -eq 0 ]
      ;;
    *)
      echo "test-sql.sh: no suite $suite (sqlite, postgresql)" >&2
      exit 2
      ;;
  esac
done
