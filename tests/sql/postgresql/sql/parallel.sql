-- A parallel query runs the functions in its workers and gives the same rows
-- as one process. A function scan is not split among workers, so a small
-- table of 10^4 seeds is, each seed fanned out to 1000 moves by
-- generate_series: 10^7 moves, with differences up to 180 (the domain and
-- the box around it). The fingerprint is order-free but sees every
-- row: the count, the sums, and the XOR of a hash of (row, uX, uY).
CREATE TABLE seeds AS SELECT s FROM generate_series(0, 9999) s;
ANALYZE seeds;
-- (The scalar functions: a function scan of angles() in FROM keeps each row
-- in a tuple store, which costs more than the angles.)
CREATE VIEW fanned AS
  SELECT n, angles_ux(x1, y1, z1, x2, y2, z2) AS ux, angles_uy(x1, y1, z1, x2, y2, z2) AS uy
  FROM (SELECT s * 1000 + i AS n,
               (s * 7919) % 4001 - 2000 AS x1, (s * 104729) % 4001 - 2000 AS y1,
               s % 977 - 488 AS z1, (s * 7919) % 4001 - 2000 + (s * 31 + i * 17) % 361 - 180 AS x2,
               (s * 104729) % 4001 - 2000 + (s * 7 + i * 13) % 361 - 180 AS y2,
               s % 977 - 488 + (s + i * 11) % 361 - 180 AS z2
        FROM seeds, generate_series(0, 999) i) m;
CREATE FUNCTION workers_launched(query text) RETURNS SETOF text LANGUAGE plpgsql AS $$
DECLARE
  line text;
BEGIN
  FOR line IN EXECUTE 'EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF, SUMMARY OFF) ' || query LOOP
    IF line ~ 'Workers' THEN RETURN NEXT trim(line); END IF;
  END LOOP;
END $$;
\set fingerprint 'SELECT count(*) AS moves, sum(ux) AS sum_ux, sum(uy) AS sum_uy, bit_xor(hashint8(n::int8 * 1048576 + ux * 1024 + uy)) AS hashes FROM fanned'

SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;
SET max_parallel_workers_per_gather = 2;
EXPLAIN (COSTS OFF) :fingerprint;
SELECT * FROM workers_launched(:'fingerprint');
:fingerprint \gset parallel_
SELECT :parallel_moves AS moves, :parallel_sum_ux AS sum_ux, :parallel_sum_uy AS sum_uy;

SET max_parallel_workers_per_gather = 0;
EXPLAIN (COSTS OFF) :fingerprint;
:fingerprint \gset serial_
SELECT :'parallel_sum_ux' = :'serial_sum_ux' AND :'parallel_sum_uy' = :'serial_sum_uy'
       AND :'parallel_hashes' = :'serial_hashes' AND :'parallel_moves' = :'serial_moves'
       AS same_rows;
