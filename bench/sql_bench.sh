#!/usr/bin/env bash
# The SQL extensions against SQL's own arc cosine formula, on one core: the
# same table of random moves (tests/sql/random_moves.py), every row's uX and
# uY summed, by the extension and by the double formula written in SQL (the
# one bench/numpy_pipeline.py writes in numpy: unscaled differences, acos in
# double precision, truncation, the mirror, the fold, the two special
# cases), and the number of rows where the two differ.
#   bench/sql_bench.sh [ROWS]        (10^6 by default; from the top of the tree,
#                                      after scripts/test-sql.sh has built both)
set -euo pipefail
cd "$(dirname "$0")/.."
rows=${1:-1000000}
top=$PWD
scratch=$(mktemp -d "${TMPDIR:-/tmp}/angles-sql-bench.XXXXXX")
. tests/sql/postgresql/scratch-cluster.sh
trap 'pg_scratch_stop; rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
/usr/bin/python3 tests/sql/random_moves.py "$rows" 1 >"$scratch/moves.csv"
chmod 644 "$scratch/moves.csv"

# The formula, on the differences dx, dy, dz of a row source with columns
# x1 .. z2 and n; PLANE(side, z) is the whole-degree plane angle.
plane() {
  echo "(CASE WHEN $1 = 0 AND $2 = 0 THEN 0 ELSE CASE WHEN $1 < 0 THEN 360 - a ELSE a END END)" |
    sed "s/\ba\b/CAST(trunc(degrees(acos($2 \/ sqrt($1 * $1 + $2 * $2)))) AS integer)/g"
}
formula() {  # $1: the table
  cat <<SQL
WITH d AS (SELECT CAST(x2 AS DOUBLE PRECISION) - x1 AS dx, CAST(y2 AS DOUBLE PRECISION) - y1 AS dy,
                  CAST(z2 AS DOUBLE PRECISION) - z1 AS dz FROM $1),
p AS (SELECT $(plane dy dz) AS ux, $(plane dx dz) AS uy FROM d),
f AS (SELECT CASE WHEN uy >= 180 THEN CASE WHEN ux > 180 THEN ux % 90 + 180 ELSE ux % 90 END
                  ELSE ux END AS ux, uy FROM p)
SELECT CASE WHEN ux = 180 AND uy = 270 THEN 225 WHEN ux = 90 AND uy = 90 THEN 45 ELSE ux END
       AS ux, uy FROM f
SQL
}

echo "== SQLite $(sqlite3 --version | cut -d' ' -f1), one core, $rows rows"
taskset -c 0 sqlite3 "$scratch/bench.db" <<SQL
.load $top/build/release/angles
CREATE TABLE moves(x1 INTEGER, y1 INTEGER, z1 INTEGER, x2 INTEGER, y2 INTEGER, z2 INTEGER);
.mode csv
.import $scratch/moves.csv moves
.mode list
.timer on
SELECT 'angles_ux + angles_uy', sum(angles_ux(x1, y1, z1, x2, y2, z2) + angles_uy(x1, y1, z1, x2, y2, z2)) FROM moves;
SELECT 'acos formula', sum(ux + uy) FROM ($(formula moves));
.timer off
SELECT 'rows where the formula differs', count(*) FROM (
  SELECT rowid AS n, angles_ux(x1, y1, z1, x2, y2, z2) AS ux, angles_uy(x1, y1, z1, x2, y2, z2) AS uy FROM moves
  EXCEPT SELECT n, ux, uy FROM (SELECT row_number() OVER () AS n, * FROM ($(formula "(SELECT * FROM moves ORDER BY rowid)"))));
SQL

echo "== PostgreSQL 15, one core (no parallel workers), $rows rows"
mkdir -p "$scratch/server"
make -s -C build/postgresql -f "$top/src/bindings/postgresql/Makefile" \
  ANGLES_BUILD="$top/build/release" install DESTDIR="$scratch/server" >/dev/null
taskset -c 0 bash -c ". tests/sql/postgresql/scratch-cluster.sh; pg_scratch_start '$scratch/server'"
export PGHOST=$scratch/server PGPORT=$ANGLES_PG_PORT PGUSER=postgres
pg_scratch_dir=$scratch/server
psql -X -q postgres <<SQL
SET max_parallel_workers_per_gather = 0;
CREATE EXTENSION angles;
CREATE TABLE moves(n serial, x1 int4, y1 int4, z1 int4, x2 int4, y2 int4, z2 int4);
COPY moves(x1, y1, z1, x2, y2, z2) FROM '$scratch/moves.csv' WITH (FORMAT csv);
VACUUM ANALYZE moves;
\timing on
SELECT 'angles_ux + angles_uy', sum(angles_ux(x1, y1, z1, x2, y2, z2) + angles_uy(x1, y1, z1, x2, y2, z2)) FROM moves;
SELECT 'acos formula', sum(ux + uy) FROM ($(formula moves)) f;
\timing off
SELECT 'rows where the formula differs', count(*) FROM moves m,
  LATERAL ($(formula "(SELECT m.x1, m.y1, m.z1, m.x2, m.y2, m.z2) r")) f
  WHERE (f.ux, f.uy) IS DISTINCT FROM (angles_ux(x1, y1, z1, x2, y2, z2), angles_uy(x1, y1, z1, x2, y2, z2));
SQL
