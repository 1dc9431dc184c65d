-- Every argument that is not a coordinate is an error with its SQLSTATE and
-- the argument named; PostgreSQL's own rules choose the function first.
CREATE FUNCTION outcome(query text) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
  result text;
BEGIN
  EXECUTE query INTO result;
  RETURN 'ok: ' || coalesce(result, 'NULL');
EXCEPTION WHEN OTHERS THEN
  RETURN SQLSTATE || ': ' || SQLERRM;
END $$;

SELECT q AS query, outcome('SELECT ' || q) FROM (VALUES
  -- int8: within 32 bits, or 22003 naming the argument
  ('angles_ux(0, 0, 0, 2147483648, 0, 0)'),
  ('angles_uy(-2147483649, 0, 0, 0, 0, 0)'),
  ('angles_line(0, 0, 0, 0, 0, 9223372036854775807)'),
  ('angles_explain(0, 0, 0, 0, 0, 9223372036854775807)::text'),
  ('(angles(0, 0, 0, 0, 0, 2147483647::int8 + 1)).ux'),
  ('angles_ux(0::int8, 0, 0, 2147483647, 0, -2147483648)'),
  -- text: the coordinate grammar; 22P02 for no number, 22003 beyond 32 bits
  ('angles_ux(''0'', ''0'', ''0'', ''1.5'', ''0'', ''0'')'),
  ('angles_uy(''0'', ''0'', '''', ''1'', ''0'', ''0'')'),
  ('angles_line(''0x'', ''0'', ''0'', ''1'', ''0'', ''0'')'),
  ('angles_explain(''0'', ''0'', ''0'', ''1'', ''0'', ''2147483648'')::text'),
  ('(angles(''0'', ''0'', ''0'', ''1'', ''say "\x"'', ''0'')).uy'),
  ('angles_ux(''0'', ''0'', ''0'', ''1'', ''0'', repeat(''7'', 256))'),
  ('angles_ux(''0'', ''0'', ''0'', ''1'', ''0'', repeat(''7'', 255))'),
  ('angles_ux(''0'', ''0'', ''0'', ''1'', ''0'', E''\u00e9'')'),
  ('angles_ux(''0x7FFFFFFF'', ''-0x80000000'', ''0'', ''1'', ''0'', ''0'')'),
  -- int4 with a quoted literal among integers: int4's input reads it
  ('angles_ux(0, 0, 0, ''0x10'', 0, 0)'),
  ('angles_ux(0, 0, 0, ''2147483648'', 0, 0)'),
  -- a numeric or a real is no coordinate: no function takes it
  ('angles_ux(0, 0, 0, 1.5, 0, 0)'),
  ('angles_ux(0, 0, 0, 1.0::float8, 0, 0)'),
  ('angles_ux(0, 0, 0, 1, 0)'),
  -- parse: NULL, never an error
  ('angles_parse(''2147483648'')'),
  ('angles_parse(''1.5'')')
) v(q);
