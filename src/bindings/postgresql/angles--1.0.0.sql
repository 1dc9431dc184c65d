-- The extension angles, version 1.0.0: the library's angles of a move
-- between two points of the integer grid, as SQL functions. Each takes the
-- six coordinates x1, y1, z1, x2, y2, z2 as int4 (the coordinates), int8
-- (each within 32 bits, else 22003) or text (the coordinate grammar of the
-- program's arguments: 22P02 for a text that is no number, 22003 beyond 32
-- bits). IMMUTABLE: the same move always gives the same digits, so the
-- functions may stand in indexes and generated columns; STRICT: a NULL
-- argument gives NULL; PARALLEL SAFE: a parallel query runs them in its
-- workers.

\echo Use "CREATE EXTENSION angles" to load this file. \quit

-- the pair of angles, as a row: (angles(...)).ux, SELECT * FROM angles(...)
CREATE FUNCTION angles(x1 int4, y1 int4, z1 int4, x2 int4, y2 int4, z2 int4,
    OUT ux int4, OUT uy int4)
RETURNS record
AS 'MODULE_PATHNAME', 'angles_pg_pair_int4'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION angles(x1 int8, y1 int8, z1 int8, x2 int8, y2 int8, z2 int8,
    OUT ux int4, OUT uy int4)
RETURNS record
AS 'MODULE_PATHNAME', 'angles_pg_pair_int8'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION angles(x1 text, y1 text, z1 text, x2 text, y2 text, z2 text,
    OUT ux int4, OUT uy int4)
RETURNS record
AS 'MODULE_PATHNAME', 'angles_pg_pair_text'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- uX, the heading's angle
CREATE FUNCTION angles_ux(x1 int4, y1 int4, z1 int4, x2 int4, y2 int4, z2 int4)
RETURNS int4
AS 'MODULE_PATHNAME', 'angles_pg_ux_int4'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION angles_ux(x1 int8, y1 int8, z1 int8, x2 int8, y2 int8, z2 int8)
RETURNS int4
AS 'MODULE_PATHNAME', 'angles_pg_ux_int8'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION angles_ux(x1 text, y1 text, z1 text, x2 text, y2 text, z2 text)
RETURNS int4
AS 'MODULE_PATHNAME', 'angles_pg_ux_text'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- uY, the pitch's angle
CREATE FUNCTION angles_uy(x1 int4, y1 int4, z1 int4, x2 int4, y2 int4, z2 int4)
RETURNS int4
AS 'MODULE_PATHNAME', 'angles_pg_uy_int4'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION angles_uy(x1 int8, y1 int8, z1 int8, x2 int8, y2 int8, z2 int8)
RETURNS int4
AS 'MODULE_PATHNAME', 'angles_pg_uy_int8'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION angles_uy(x1 text, y1 text, z1 text, x2 text, y2 text, z2 text)
RETURNS int4
AS 'MODULE_PATHNAME', 'angles_pg_uy_text'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- the line the program prints, CR LF included
CREATE FUNCTION angles_line(x1 int4, y1 int4, z1 int4, x2 int4, y2 int4, z2 int4)
RETURNS text
AS 'MODULE_PATHNAME', 'angles_pg_line_int4'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION angles_line(x1 int8, y1 int8, z1 int8, x2 int8, y2 int8, z2 int8)
RETURNS text
AS 'MODULE_PATHNAME', 'angles_pg_line_int8'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION angles_line(x1 text, y1 text, z1 text, x2 text, y2 text, z2 text)
RETURNS text
AS 'MODULE_PATHNAME', 'angles_pg_line_text'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- every value on the way to the angles (docs/explain.schema.json)
CREATE FUNCTION angles_explain(x1 int4, y1 int4, z1 int4, x2 int4, y2 int4, z2 int4)
RETURNS jsonb
AS 'MODULE_PATHNAME', 'angles_pg_explain_int4'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION angles_explain(x1 int8, y1 int8, z1 int8, x2 int8, y2 int8, z2 int8)
RETURNS jsonb
AS 'MODULE_PATHNAME', 'angles_pg_explain_int8'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION angles_explain(x1 text, y1 text, z1 text, x2 text, y2 text, z2 text)
RETURNS jsonb
AS 'MODULE_PATHNAME', 'angles_pg_explain_text'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- The value of a coordinate text, NULL when the grammar rejects it.
CREATE FUNCTION angles_parse(coordinate text)
RETURNS int4
AS 'MODULE_PATHNAME', 'angles_pg_parse'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- The library's version, major.minor.patch.
CREATE FUNCTION angles_version()
RETURNS text
AS 'MODULE_PATHNAME', 'angles_pg_version'
LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
