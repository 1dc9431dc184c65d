-- A statement that fails part way through changes nothing: its rows before
-- the failing one are undone with it.
CREATE TABLE texts(id int PRIMARY KEY, x1 text, y1 text, z1 text, x2 text, y2 text, z2 text,
                   ux int4, uy int4);
INSERT INTO texts VALUES
  (1, '0', '0', '0', '3', '4', '0', -1, -1),
  (2, '0', '0', '0', '1', '1', '1', -1, -1),
  (3, '0', '0', '0', 'four', '4', '0', -1, -1),
  (4, '0', '0', '0', '-2', '5', '0', -1, -1);
CREATE TABLE copied(id int PRIMARY KEY, ux int4, uy int4);
CREATE INDEX copied_by_ux ON copied(ux);
CREATE TABLE before AS SELECT * FROM texts;

UPDATE texts SET ux = angles_ux(x1, y1, z1, x2, y2, z2), uy = angles_uy(x1, y1, z1, x2, y2, z2);
INSERT INTO copied SELECT id, angles_ux(x1, y1, z1, x2, y2, z2), angles_uy(x1, y1, z1, x2, y2, z2)
  FROM texts ORDER BY id;
SELECT (SELECT count(*) FROM (TABLE texts EXCEPT TABLE before) d) AS changed,
       (SELECT count(*) FROM copied) AS copied;

-- In a transaction: the failure aborts it, and the rollback undoes the work
-- done before the failure too.
BEGIN;
UPDATE texts SET ux = 7 WHERE id = 1;
INSERT INTO copied SELECT id, angles_ux(x1, y1, z1, x2, y2, z2), 0 FROM texts ORDER BY id;
SELECT count(*) FROM copied;
ROLLBACK;
-- With a savepoint, the work before it stays.
BEGIN;
UPDATE texts SET ux = 7 WHERE id = 1;
SAVEPOINT bulk;
INSERT INTO copied SELECT id, angles_ux(x1, y1, z1, x2, y2, z2), 0 FROM texts ORDER BY id;
ROLLBACK TO SAVEPOINT bulk;
SELECT id, ux FROM texts WHERE id = 1;
ROLLBACK;

SELECT (SELECT count(*) FROM (TABLE texts EXCEPT TABLE before) d) AS changed,
       (SELECT count(*) FROM copied) AS copied;
-- The tables and their indexes are whole.
CREATE EXTENSION amcheck;
SELECT bt_index_check('copied_by_ux', true), bt_index_check('texts_pkey', true);
VACUUM copied;
SELECT count(*) FROM copied;
