-- The functions in a schema: a generated column, an index on an expression,
-- a view, an UPDATE of stored angles and the check of a table.
CREATE TABLE moves(
  id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  x1 int4 NOT NULL, y1 int4 NOT NULL, z1 int4 NOT NULL,
  x2 int4 NOT NULL, y2 int4 NOT NULL, z2 int4 NOT NULL,
  ux int4 GENERATED ALWAYS AS (angles_ux(x1, y1, z1, x2, y2, z2)) STORED,
  uy int4 GENERATED ALWAYS AS (angles_uy(x1, y1, z1, x2, y2, z2)) STORED);
CREATE INDEX moves_by_line ON moves (angles_line(x1, y1, z1, x2, y2, z2));
INSERT INTO moves(x1, y1, z1, x2, y2, z2)
  SELECT x1, y1, z1, x2, y2, z2 FROM known;
CREATE VIEW move_lines AS
  SELECT id, angles_line(x1, y1, z1, x2, y2, z2) AS line,
         angles_explain(x1, y1, z1, x2, y2, z2) ->> 'special' AS special
  FROM moves;

SELECT m.id FROM moves m JOIN known k USING (x1, y1, z1, x2, y2, z2)
WHERE (m.ux, m.uy) IS DISTINCT FROM (k.ux, k.uy);
SELECT special, count(*) FROM move_lines GROUP BY special ORDER BY special;
SET enable_seqscan = off;
EXPLAIN (COSTS OFF) SELECT id FROM moves
  WHERE angles_line(x1, y1, z1, x2, y2, z2) = E'[0,0,0] => [3,4,0]: uX=45 uY=90\r\n';
SELECT x1, y1, z1, x2, y2, z2 FROM moves
  WHERE angles_line(x1, y1, z1, x2, y2, z2) = E'[0,0,0] => [3,4,0]: uX=45 uY=90\r\n';
RESET enable_seqscan;

-- Angles stored by some other means, some of them wrong: the check lists the
-- rows that differ, and one UPDATE puts the library's digits in their place.
CREATE TABLE stored(id int PRIMARY KEY, x1 int4, y1 int4, z1 int4,
                    x2 int4, y2 int4, z2 int4, ux int4, uy int4);
INSERT INTO stored VALUES
  (1, 0, 0, 0, 3, 4, 0, 45, 90),
  (2, 0, 0, 0, 1, 1, 1, 45, 45),    -- the double formula's digits
  (3, 0, 0, 0, 1, 1, 1, 44, 44),
  (4, 0, 0, 0, -1, 1, 1, 44, NULL),
  (5, NULL, 0, 0, 1, 1, 1, NULL, NULL);
-- the check of a table
SELECT s.id, s.ux, s.uy, a.ux AS expected_ux, a.uy AS expected_uy
FROM stored s, angles(s.x1, s.y1, s.z1, s.x2, s.y2, s.z2) a
WHERE (s.ux, s.uy) IS DISTINCT FROM (a.ux, a.uy)
ORDER BY s.id;
-- the repair
UPDATE stored SET (ux, uy) = (SELECT * FROM angles(x1, y1, z1, x2, y2, z2))
WHERE (ux, uy) IS DISTINCT FROM angles(x1, y1, z1, x2, y2, z2);
SELECT * FROM stored ORDER BY id;
