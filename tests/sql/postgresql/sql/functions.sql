-- The functions on moves whose angles are known (tests/data/moves.tsv, which
-- scripts/test-sql.sh hands over without its comments as ANGLES_SQL_KNOWN).
CREATE EXTENSION angles;

SELECT p.proname, pg_get_function_identity_arguments(p.oid) AS arguments,
       pg_get_function_result(p.oid) AS result,
       p.provolatile, p.proisstrict, p.proparallel
FROM pg_proc p JOIN pg_depend d ON d.objid = p.oid AND d.classid = 'pg_proc'::regclass
JOIN pg_extension e ON e.oid = d.refobjid AND e.extname = 'angles'
ORDER BY 1, 2;

\getenv known ANGLES_SQL_KNOWN
CREATE TABLE known(x1 int4, y1 int4, z1 int4, x2 int4, y2 int4, z2 int4,
                   ux int4, uy int4, note text);
COPY known FROM :'known';
SELECT count(*) > 30 AS enough FROM known;

-- Every known move, by every function and every kind of argument.
SELECT note, ux, uy FROM known
WHERE (angles(x1, y1, z1, x2, y2, z2)) IS DISTINCT FROM (ux, uy)
   OR angles_ux(x1, y1, z1, x2, y2, z2) IS DISTINCT FROM ux
   OR angles_uy(x1, y1, z1, x2, y2, z2) IS DISTINCT FROM uy
   OR angles_ux(x1::int8, y1::int8, z1::int8, x2::int8, y2::int8, z2::int8) IS DISTINCT FROM ux
   OR angles_uy(x1::text, y1::text, z1::text, x2::text, y2::text, z2::text) IS DISTINCT FROM uy
   OR (angles(CASE WHEN x1 >= 0 THEN '0x' || to_hex(x1) ELSE x1::text END, '+' || y1, z1::text,
              x2::text, y2::text, z2::text)).ux IS DISTINCT FROM ux
   OR angles_line(x1, y1, z1, x2, y2, z2) IS DISTINCT FROM
      format(E'[%s,%s,%s] => [%s,%s,%s]: uX=%s uY=%s\r\n', x1, y1, z1, x2, y2, z2, ux, uy)
   OR (angles_explain(x1, y1, z1, x2, y2, z2) ->> 'uX')::int4 IS DISTINCT FROM ux
   OR (angles_explain(x1::int8, y1, z1, x2, y2, z2) ->> 'uY')::int4 IS DISTINCT FROM uy;

-- The row type, and the three ways to read it.
SELECT * FROM angles(0, 0, 0, 3, 4, 0);
SELECT (angles(0, 0, 0, -1, -1, 1)).ux, (angles(0, 0, 0, -1, -1, 1)).uy;
SELECT m.x2, a.* FROM (VALUES (1), (-1)) m(x2), LATERAL angles(0, 0, 0, m.x2, 1, 1) a;
SELECT angles_line(0, 0, 0, 3, 4, 0) = E'[0,0,0] => [3,4,0]: uX=45 uY=90\r\n' AS crlf;
SELECT jsonb_typeof(e), e -> 'heading' ->> 'truncated' AS truncated, e ->> 'special' AS special,
       e -> 'heading' -> 'degrees' ->> 'decimal' AS degrees
FROM angles_explain(0, 0, 0, 1, 1, 1) e;

-- Texts as the program reads its arguments.
SELECT left(t, 12) AS t, length(t), angles_parse(t) FROM (VALUES ('0'), ('+5'), ('0x10'), ('-0x80000000'), ('2147483647'),
  ('2147483648'), ('-2147483649'), (''), (' '), ('1.5'), ('abc'), ('0x'), (repeat('1', 300))) v(t);
SELECT angles_ux('+1', '0x2', '$3', '-1', '%10', '&7'), angles_uy('+1', '0x2', '$3', '-1', '%10', '&7');

-- NULL in any place gives NULL (the functions are strict).
SELECT i, angles_ux(a[1], a[2], a[3], a[4], a[5], a[6]) IS NULL AS ux,
       angles_line(a[1]::text, a[2]::text, a[3]::text, a[4]::text, a[5]::text, a[6]::text)
         IS NULL AS line,
       angles_explain(a[1]::int8, a[2], a[3], a[4], a[5], a[6]) IS NULL AS explain,
       (angles(a[1], a[2], a[3], a[4], a[5], a[6])).uy IS NULL AS pair
FROM generate_series(1, 6) i,
     LATERAL (SELECT array_agg(CASE WHEN j = i THEN NULL ELSE j END ORDER BY j) a
              FROM generate_series(1, 6) j) v;
SELECT angles_parse(NULL) IS NULL AS parse;

SELECT angles_version() = extversion AS same_version FROM pg_extension WHERE extname = 'angles';
-- The first version is the current one: nothing to update.
ALTER EXTENSION angles UPDATE;
