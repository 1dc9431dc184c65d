"""The SQLite extension (src/bindings/sqlite), loaded into Python's sqlite3
module and into the sqlite3 shell, against angles-batch.

    ANGLES_SQLITE_EXTENSION  the extension, without its suffix (build/release/angles)
    ANGLES_BATCH             angles-batch (build/release/angles-batch)
    ANGLES_SQL_MOVES         a CSV of moves (tests/sql/random_moves.py), for the
                             comparison row by row; made here when not given
"""

import os
import re
import sqlite3
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "tests" / "python"))
from conftest import coordinate_rows, known_moves  # noqa: E402

INT32_MIN = -(2**31)
INT32_MAX = 2**31 - 1
NAMES = ("x1", "y1", "z1", "x2", "y2", "z2")
MOVE_FUNCTIONS = ("angles_ux", "angles_uy", "angles_line", "angles_explain")
STATUS_TEXTS = {"too_long": "256 bytes or more", "no_digits": "no digits",
                "bad_digit": "not a digit", "out_of_range": "out of range"}


def _path(variable, default):
    return Path(os.environ.get(variable, ROOT / "build" / "release" / default))


EXTENSION = _path("ANGLES_SQLITE_EXTENSION", "angles")
BATCH = _path("ANGLES_BATCH", "angles-batch")


def connect(path=":memory:"):
    db = sqlite3.connect(path, isolation_level=None)  # transactions as the SQL says
    db.enable_load_extension(True)
    db.load_extension(str(EXTENSION))
    db.enable_load_extension(False)
    return db


@pytest.fixture
def db():
    connection = connect()
    yield connection
    connection.close()


def batch(args, data):
    done = subprocess.run([str(BATCH), *args], input=data, stdout=subprocess.PIPE, check=False)
    assert done.returncode == 0, f"angles-batch {args} failed with {done.returncode}"
    return done.stdout


@pytest.fixture(scope="module")
def moves_csv(tmp_path_factory):
    given = os.environ.get("ANGLES_SQL_MOVES")
    if given:
        return Path(given).read_bytes()
    made = subprocess.run([sys.executable, str(ROOT / "tests" / "sql" / "random_moves.py"),
                           "1000000", "20261222"], stdout=subprocess.PIPE, check=True)
    return made.stdout


# ---- the digits, row by row, against angles-batch ----

def test_random_rows_give_the_csv_of_angles_batch_byte_for_byte(db, moves_csv):
    rows = [tuple(map(int, line.split(b","))) for line in moves_csv.splitlines()]
    assert len(rows) >= 1000000 or os.environ.get("ANGLES_SQL_MOVES")
    db.execute("CREATE TABLE moves(x1 INTEGER, y1 INTEGER, z1 INTEGER,"
               " x2 INTEGER, y2 INTEGER, z2 INTEGER)")
    db.execute("BEGIN")
    db.executemany("INSERT INTO moves VALUES (?, ?, ?, ?, ?, ?)", rows)
    db.execute("COMMIT")
    ours = db.execute(
        "SELECT group_concat(x1 || ',' || y1 || ',' || z1 || ',' || x2 || ',' || y2 || ',' || z2"
        " || ',' || angles_ux(x1, y1, z1, x2, y2, z2) || ',' || angles_uy(x1, y1, z1, x2, y2, z2)"
        " || char(10), '') FROM (SELECT * FROM moves ORDER BY rowid)").fetchone()[0]
    theirs = batch(["--csv"], moves_csv)
    assert theirs.startswith(b"x1,y1,z1,x2,y2,z2,uX,uY\n")
    assert ours.encode("ascii") == theirs[len(b"x1,y1,z1,x2,y2,z2,uX,uY\n"):]

    # The result lines, CR LF included, for the first 100000.
    lines = db.execute(
        "SELECT group_concat(angles_line(x1, y1, z1, x2, y2, z2), '')"
        " FROM (SELECT * FROM moves ORDER BY rowid LIMIT 100000)").fetchone()[0]
    first = b"".join(moves_csv.splitlines(keepends=True)[:100000])
    assert lines.encode("ascii") == batch([], first)


def test_known_moves_and_their_explanations(db):
    moves = known_moves()
    data = "".join(" ".join(map(str, start + end)) + "\n" for start, end, _ in moves)
    explained = batch(["--explain"], data.encode("ascii")).decode("ascii").splitlines()
    for (start, end, expected), line in zip(moves, explained, strict=True):
        args = start + end
        ux, uy, text, valid, x, y, nested = db.execute(
            "SELECT angles_ux(?1, ?2, ?3, ?4, ?5, ?6), angles_uy(?1, ?2, ?3, ?4, ?5, ?6),"
            " angles_explain(?1, ?2, ?3, ?4, ?5, ?6),"
            " json_valid(angles_explain(?1, ?2, ?3, ?4, ?5, ?6)),"
            " json_extract(angles_explain(?1, ?2, ?3, ?4, ?5, ?6), '$.uX'),"
            " angles_explain(?1, ?2, ?3, ?4, ?5, ?6) ->> '$.uY',"
            " json_type(json_object('e', angles_explain(?1, ?2, ?3, ?4, ?5, ?6)), '$.e')",
            args).fetchone()
        assert (ux, uy) == expected, args
        assert text == line  # angles-batch's line without its LF
        assert (valid, x, y) == (1, ux, uy)
        assert nested == "object"  # the JSON subtype: nested, not quoted


# ---- what an argument may be ----

@pytest.mark.parametrize("text,outcome", coordinate_rows())
def test_coordinate_texts_as_the_program_reads_them(db, text, outcome):
    # A text of any bytes: a blob cast to text keeps them.
    parsed = db.execute("SELECT angles_parse(CAST(? AS TEXT))", (text,)).fetchone()[0]
    call = "SELECT angles_line(0, 0, 0, CAST(? AS TEXT), 5, 6)"
    if isinstance(outcome, int):
        assert parsed == outcome
        assert db.execute(call, (text,)).fetchone()[0] == \
            db.execute("SELECT angles_line(0, 0, 0, ?, 5, 6)", (outcome,)).fetchone()[0]
    else:
        assert parsed is None
        with pytest.raises(sqlite3.OperationalError) as error:
            db.execute(call, (text,)).fetchone()
        message = str(error.value)
        assert message.startswith('angles_line: argument 4 (x2) "')
        assert "is not a coordinate: " in message
        assert STATUS_TEXTS[outcome] in message


@pytest.mark.parametrize("value,expected", [
    (12, 12), (INT32_MAX + 1, None), ("x", None), (1.5, None), (b"0x10", 16),
])
def test_parse_reads_the_text_of_any_value(db, value, expected):
    assert db.execute("SELECT angles_parse(?)", (value,)).fetchone()[0] == expected


BAD_ARGUMENTS = [
    # (value, what the message says after "argument N (NAME) ")
    (INT32_MAX + 1, "is out of range: 2147483648 is beyond 32 bits"),
    (INT32_MIN - 1, "is out of range: -2147483649 is beyond 32 bits"),
    (2**63 - 1, "is out of range: 9223372036854775807 is beyond 32 bits"),
    (1.5, "is a real, not a coordinate"),
    (3.0, "is a real, not a coordinate"),  # even a whole one: a real is no coordinate
    (b"\x00\x01", "is a blob, not a coordinate"),
    (b"12", "is a blob, not a coordinate"),
    ("1.5", '"1.5" is not a coordinate: not a digit'),
    ("", '"" is not a coordinate: no digits'),
    ("2147483648", '"2147483648" is not a coordinate: out of range'),
    ('say "\\"\t\u00e9', r'"say \"\\\"\x09\xC3\xA9" is not a coordinate'),
    ("7" * 300, '"' + "7" * 64 + '"... is not a coordinate: too long (256 bytes or more)'),
]


@pytest.mark.parametrize("function", MOVE_FUNCTIONS)
@pytest.mark.parametrize("position", range(6))
@pytest.mark.parametrize("value,says", BAD_ARGUMENTS,
                         ids=[repr(value)[:20] for value, _ in BAD_ARGUMENTS])
def test_a_bad_argument_is_an_error_naming_it(db, function, position, value, says):
    args = [1, 2, 3, 4, 5, 6]
    args[position] = value
    with pytest.raises(sqlite3.OperationalError) as error:
        db.execute(f"SELECT {function}(?, ?, ?, ?, ?, ?)", args).fetchone()
    assert str(error.value).startswith(
        f"{function}: argument {position + 1} ({NAMES[position]}) {says}")


@pytest.mark.parametrize("function", MOVE_FUNCTIONS)
@pytest.mark.parametrize("position", range(6))
def test_null_gives_null_whatever_the_other_arguments(db, function, position):
    args = [1, 2, 3, 4, 5, 6]
    args[position] = None
    assert db.execute(f"SELECT {function}(?, ?, ?, ?, ?, ?)", args).fetchone()[0] is None
    args[(position + 1) % 6] = 1.5  # the error a non-strict function would raise
    assert db.execute(f"SELECT {function}(?, ?, ?, ?, ?, ?)", args).fetchone()[0] is None


@pytest.mark.parametrize("values", [
    (INT32_MIN, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX),
    (INT32_MAX, 0, INT32_MIN, INT32_MIN, 0, INT32_MAX),
])
def test_32_bit_extremes_are_coordinates(db, values):
    line = db.execute("SELECT angles_line(?, ?, ?, ?, ?, ?)", values).fetchone()[0]
    assert line.encode("ascii") == batch([], (" ".join(map(str, values)) + "\n").encode())


def test_arity_and_version(db):
    version = re.search(r"^project\(angles\s+VERSION\s+(\S+)",
                        (ROOT / "CMakeLists.txt").read_text(encoding="utf-8"), re.M).group(1)
    assert db.execute("SELECT angles_version()").fetchone()[0] == version
    with pytest.raises(sqlite3.OperationalError, match="wrong number of arguments"):
        db.execute("SELECT angles_ux(1, 2, 3, 4, 5)")


# ---- in a schema: deterministic and innocuous ----

SCHEMA = """
CREATE TABLE moves(
  id INTEGER PRIMARY KEY,
  x1 INTEGER NOT NULL, y1 INTEGER NOT NULL, z1 INTEGER NOT NULL,
  x2 INTEGER NOT NULL, y2 INTEGER NOT NULL, z2 INTEGER NOT NULL,
  ux INTEGER GENERATED ALWAYS AS (angles_ux(x1, y1, z1, x2, y2, z2)) STORED,
  uy INTEGER GENERATED ALWAYS AS (angles_uy(x1, y1, z1, x2, y2, z2)) VIRTUAL,
  CHECK (angles_ux(x1, y1, z1, x2, y2, z2) BETWEEN 0 AND 360));
CREATE INDEX moves_by_line ON moves(angles_line(x1, y1, z1, x2, y2, z2));
CREATE VIEW move_lines AS
  SELECT id, angles_line(x1, y1, z1, x2, y2, z2) AS line,
         angles_explain(x1, y1, z1, x2, y2, z2) AS explanation FROM moves;
"""


def test_generated_columns_an_index_and_a_view_in_an_untrusted_schema(tmp_path):
    path = tmp_path / "moves.db"
    with connect(path) as setup:
        setup.executescript(SCHEMA)
        setup.executemany("INSERT INTO moves(x1, y1, z1, x2, y2, z2) VALUES (?, ?, ?, ?, ?, ?)",
                          [start + end for start, end, _ in known_moves()])
    setup.close()
    # Innocuous functions work in a schema that is not trusted.
    db = connect(path)
    db.execute("PRAGMA trusted_schema = OFF")
    got = db.execute("SELECT ux, uy FROM moves ORDER BY id").fetchall()
    assert got == [expected for _, _, expected in known_moves()]
    plan = " ".join(row[3] for row in db.execute(
        "EXPLAIN QUERY PLAN SELECT id FROM moves"
        " WHERE angles_line(x1, y1, z1, x2, y2, z2) = '[0,0,0] => [3,4,0]: uX=45 uY=90\r\n'"))
    assert "moves_by_line" in plan
    assert db.execute("SELECT id FROM moves WHERE angles_line(x1, y1, z1, x2, y2, z2)"
                      " = '[0,0,0] => [3,4,0]: uX=45 uY=90' || char(13, 10)").fetchall() == [(11,)]
    # (SQLite's JSON functions are not innocuous: they may stand in the query,
    # not in the untrusted schema.)
    assert db.execute("SELECT count(*) FROM move_lines"
                      " WHERE explanation ->> '$.special' != 'none'").fetchone() == (3,)
    assert db.execute("PRAGMA integrity_check").fetchone() == ("ok",)
    db.close()


# ---- an error in the middle of a statement ----

def snapshot(db):
    return db.execute("SELECT * FROM stored ORDER BY id").fetchall()


@pytest.mark.parametrize("statement", [
    # Row 3 of 5 has a coordinate that is not one: the first two rows are done
    # before it fails.
    "UPDATE stored SET ux = angles_ux(x1, y1, z1, x2, y2, z2),"
    " uy = angles_uy(x1, y1, z1, x2, y2, z2)",
    "INSERT INTO stored(x1, y1, z1, x2, y2, z2, ux, uy) SELECT x1, y1, z1, x2, y2, z2,"
    " angles_ux(x1, y1, z1, x2, y2, z2), angles_uy(x1, y1, z1, x2, y2, z2)"
    " FROM stored ORDER BY id",
    "DELETE FROM stored WHERE angles_ux(x1, y1, z1, x2, y2, z2) >= 0",
])
@pytest.mark.parametrize("in_transaction", [False, True])
def test_a_failing_statement_leaves_the_file_as_it_was(tmp_path, statement, in_transaction):
    path = tmp_path / "stored.db"
    db = connect(path)
    db.execute("CREATE TABLE stored(id INTEGER PRIMARY KEY, x1, y1, z1, x2, y2, z2, ux, uy)")
    db.executemany("INSERT INTO stored(x1, y1, z1, x2, y2, z2, ux, uy)"
                   " VALUES (?, ?, ?, ?, ?, ?, -1, -1)",
                   [(0, 0, 0, 3, 4, 0), (0, 0, 0, 1, 1, 1), (0, 0, 0, "four", 4, 0),
                    (0, 0, 0, -2, 5, 0), (0, 0, 0, 0, 0, -5)])
    before = snapshot(db)
    if in_transaction:
        db.execute("BEGIN")
        db.execute("UPDATE stored SET ux = 7 WHERE id = 1")
    with pytest.raises(sqlite3.OperationalError, match=r'argument 4 \(x2\) "four"' ):
        db.execute(statement)
    if in_transaction:
        # The statement is undone, the transaction's earlier work kept.
        assert db.in_transaction
        assert snapshot(db) == [(1, 0, 0, 0, 3, 4, 0, 7, -1)] + before[1:]
        db.execute("ROLLBACK")
    assert snapshot(db) == before
    db.close()
    again = sqlite3.connect(path)
    assert again.execute("PRAGMA integrity_check").fetchone() == ("ok",)
    assert snapshot(again) == before
    again.close()


# ---- angles_check: a table's stored angles against the library's ----

def test_check_lists_the_rows_whose_angles_differ(db):
    db.execute('CREATE TABLE "run ""7"""(x1, y1, z1, x2, y2, z2, ux, uy)')
    db.executemany('INSERT INTO "run ""7""" VALUES (?, ?, ?, ?, ?, ?, ?, ?)', [
        (0, 0, 0, 3, 4, 0, 45, 90),        # 1: agrees
        (0, 0, 0, 1, 1, 1, 45, 44),        # 2: uX differs (45 is the double formula's)
        (0, 0, 0, 1, 1, 1, 44, 44),        # 3: agrees
        (0, 0, 0, 1, 1, 1, "44", 44),      # 4: a text is not the integer
        (0, 0, 0, 1, 1, 1, 44, None),      # 5: uY missing
        (None, 0, 0, 1, 1, 1, None, None),  # 6: no move, no angles: agrees
        (None, 0, 0, 1, 1, 1, 0, 0),        # 7: angles without a move
        (0, 0, 0, 1.5, 1, 1, 0, 0),         # 8: coordinates that cannot be read
        ("0x0", 0, 0, "+3", 4, 0, 45, 90),  # 9: texts read as the program reads them
    ])
    got = db.execute("SELECT row, ux, uy, expected_ux, expected_uy, problem"
                     " FROM angles_check('run \"7\"')").fetchall()
    assert got == [
        (2, 45, 44, 44, 44, None),
        (4, "44", 44, 44, 44, None),
        (5, 44, None, 44, 44, None),
        (7, 0, 0, None, None, None),
        (8, 0, 0, None, None,
         "angles_check: argument 4 (x2) is a real, not a coordinate (an integer of 32 bits"
         " or a text)"),
    ]
    # The plain query says the same where every coordinate can be read (it
    # stops at the first that cannot).
    db.execute('CREATE TEMP TABLE readable AS SELECT rowid AS id, * FROM "run ""7""" WHERE rowid != 8')
    same = db.execute("SELECT id FROM readable WHERE"
                      " ux IS NOT angles_ux(x1, y1, z1, x2, y2, z2)"
                      " OR uy IS NOT angles_uy(x1, y1, z1, x2, y2, z2)").fetchall()
    assert same == [(2,), (4,), (5,), (7,)]
    # The repair of the rows it names, in one statement (docs/sql.md).
    db.execute('UPDATE "run ""7""" SET ux = angles_ux(x1, y1, z1, x2, y2, z2),'
               " uy = angles_uy(x1, y1, z1, x2, y2, z2)"
               " WHERE rowid IN (SELECT row FROM angles_check('run \"7\"') WHERE problem IS NULL)")
    assert [row[0] for row in db.execute(
        "SELECT row FROM angles_check('run \"7\"')")] == [8]  # 7 now has NULL angles, as its move


@pytest.mark.parametrize("query,says", [
    ("SELECT * FROM angles_check('nowhere')", "angles_check: no such table: nowhere"),
    ("SELECT * FROM angles_check", "angles_check: the table's name is needed"),
    ("SELECT * FROM angles_check(NULL)", "angles_check: the table's name is needed"),
    ("SELECT * FROM angles_check('partial')", "angles_check: no such column: uy"),
    ("CREATE VIRTUAL TABLE mine USING angles_check", "no such module: angles_check"),
])
def test_check_errors(db, query, says):
    db.execute("CREATE TABLE partial(x1, y1, z1, x2, y2, z2, ux)")
    with pytest.raises(sqlite3.OperationalError) as error:
        db.execute(query).fetchall()
    assert says in str(error.value)


# ---- the sqlite3 shell ----

def shell(cwd, *args):
    shown = subprocess.run(["sqlite3", *args], cwd=cwd, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, check=False)
    assert shown.returncode == 0, shown.stdout
    return shown.stdout


def test_the_shell_loads_it_by_name_and_by_entry_point(tmp_path):
    (tmp_path / "angles.so").symlink_to(EXTENSION.with_suffix(".so"))
    assert shell(tmp_path, ":memory:", ".load ./angles",
                 "SELECT angles_ux(0, 0, 0, 1, 1, 1), angles_uy(0, 0, 0, -1, 1, 1);",
                 "SELECT quote(angles_line(0, 0, 0, 3, 4, 0));") == \
        b"44|316\n'[0,0,0] => [3,4,0]: uX=45 uY=90\r\n'\n"
    assert shell(tmp_path, "-cmd", ".load ./angles sqlite3_angles_init", ":memory:",
                 "SELECT angles_explain(0, 0, 0, 1, 1, 1) ->> '$.heading.degrees.decimal';") == \
        b"44.9938788428368587335\n"
    assert shell(tmp_path, ":memory:",
                 "SELECT load_extension('./angles', 'sqlite3_angles_init');",
                 "SELECT angles_parse('-0x80000000');") == b"\n-2147483648\n"
