-- Random moves (tests/sql/random_moves.py: in the domain, widened, at the
-- 32-bit extremes, anywhere) against angles-batch, line by line: its --csv
-- rows, its result lines and its explanations, which scripts/test-sql.sh
-- writes beside the moves (ANGLES_SQL_MOVES, _CSV, _LINES, _EXPLAINED).
\getenv moves ANGLES_SQL_MOVES
\getenv csv ANGLES_SQL_CSV
\getenv lines ANGLES_SQL_LINES
\getenv explained ANGLES_SQL_EXPLAINED
CREATE TABLE random_moves(id int GENERATED ALWAYS AS IDENTITY,
                          x1 int4, y1 int4, z1 int4, x2 int4, y2 int4, z2 int4);
COPY random_moves(x1, y1, z1, x2, y2, z2) FROM :'moves' WITH (FORMAT csv);
-- Each file's lines in order, without their line ends (CR LF or LF).
CREATE TABLE batch_csv(id int GENERATED ALWAYS AS IDENTITY, line text);
COPY batch_csv(line) FROM :'csv';
CREATE TABLE batch_lines(id int GENERATED ALWAYS AS IDENTITY, line text);
COPY batch_lines(line) FROM :'lines';
CREATE TABLE batch_explained(id int GENERATED ALWAYS AS IDENTITY, line text);
COPY batch_explained(line) FROM :'explained';

SELECT count(*) >= 1000000 AS enough FROM random_moves;
SELECT line FROM batch_csv WHERE id = 1;
-- Every row, as angles-batch --csv writes it (its first line is the header).
SELECT count(*) AS compared,
       count(*) FILTER (WHERE b.line IS DISTINCT FROM concat_ws(',', m.x1, m.y1, m.z1, m.x2, m.y2,
         m.z2, angles_ux(m.x1, m.y1, m.z1, m.x2, m.y2, m.z2),
         angles_uy(m.x1, m.y1, m.z1, m.x2, m.y2, m.z2))) AS differing
FROM random_moves m FULL JOIN batch_csv b ON b.id = m.id + 1 WHERE b.id IS DISTINCT FROM 1;
-- The pair and the text arguments on the same rows.
SELECT count(*) FILTER (WHERE b.line IS DISTINCT FROM
         concat_ws(',', m.x1, m.y1, m.z1, m.x2, m.y2, m.z2, a.ux, a.uy)) AS differing_pairs,
       count(*) FILTER (WHERE b.line IS DISTINCT FROM concat_ws(',', m.x1, m.y1, m.z1, m.x2, m.y2,
         m.z2, a.ux, angles_uy(m.x1::text, m.y1::text, m.z1::text, m.x2::text, m.y2::text,
                               m.z2::text))) AS differing_texts
FROM random_moves m JOIN batch_csv b ON b.id = m.id + 1,
     LATERAL angles(m.x1, m.y1, m.z1, m.x2, m.y2, m.z2) a;
-- The result lines, CR LF included.
SELECT count(*) AS compared,
       count(*) FILTER (WHERE b.line || E'\r\n' IS DISTINCT FROM
         angles_line(m.x1, m.y1, m.z1, m.x2, m.y2, m.z2)) AS differing
FROM batch_lines b JOIN random_moves m USING (id);
-- The explanations, as JSON values.
SELECT count(*) AS compared,
       count(*) FILTER (WHERE b.line::jsonb IS DISTINCT FROM
         angles_explain(m.x1, m.y1, m.z1, m.x2, m.y2, m.z2)) AS differing
FROM batch_explained b JOIN random_moves m USING (id);
DROP TABLE random_moves, batch_csv, batch_lines, batch_explained;
