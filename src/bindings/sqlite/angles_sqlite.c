/* The SQLite extension "angles": the C interface (angles/angles.h) as SQL
 * functions, and angles_check, a table-valued function that lists the rows of
 * a table whose stored angles are not the library's.
 *
 * Every rule of the digits is the library's; this file only turns SQLite's
 * values into coordinates and results back into values. An argument is a
 * coordinate when it is an integer within 32 bits or a text the coordinate
 * grammar accepts (the program's arguments); NULL gives NULL; anything else is
 * an error that names the argument, never a digit computed from a guess. */
#include <sqlite3ext.h>
#include <stdint.h>
#include <string.h>

#include "angles/angles.h"

SQLITE_EXTENSION_INIT1

/* The message buffers: a function name, an argument name and a coordinate
 * text of at most 255 bytes, with room to spare. */
#define MESSAGE_SIZE 512

/* What one argument gave. */
enum reading { READ_VALUE, READ_NULL, READ_ERROR };

static const char* const coordinate_names[6] = {"x1", "y1", "z1", "x2", "y2", "z2"};

/* A coordinate text as a message shows it, in double quotes: printable ASCII
 * as it is (a quote and a backslash escaped with a backslash), every other
 * byte as \xHH, so that the message is valid UTF-8 whatever the bytes were;
 * the first SHOWN_BYTES bytes, then "...". */
#define SHOWN_BYTES 64

static void quote_text(const unsigned char* text, int length, char out[5 * SHOWN_BYTES + 8]) {
  static const char hex[] = "0123456789ABCDEF";
  char* p = out;
  *p++ = '"';
  for (int i = 0; i < length && i < SHOWN_BYTES; ++i) {
    const unsigned char c = text[i];
    if (c == '"' || c == '\\') {
      *p++ = '\\';
      *p++ = (char)c;
    } else if (c >= 0x20 && c < 0x7F) {
      *p++ = (char)c;
    } else {
      *p++ = '\\';
      *p++ = 'x';
      *p++ = hex[c >> 4];
      *p++ = hex[c & 0xF];
    }
  }
  *p++ = '"';
  if (length > SHOWN_BYTES) {
    memcpy(p, "...", 3);
    p += 3;
  }
  *p = '\0';
}

static enum reading read_coordinate(sqlite3_value* value, const char* who, int index, int32_t* out,
                                    char message[MESSAGE_SIZE]) {
  const char* name = coordinate_names[index];
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
      return READ_NULL;
    case SQLITE_INTEGER: {
      const sqlite3_int64 n = sqlite3_value_int64(value);
      if (n < INT32_MIN || n > INT32_MAX) {
        sqlite3_snprintf(MESSAGE_SIZE, message,
                         "%s: argument %d (%s) is out of range: %lld is beyond 32 bits", who,
                         index + 1, name, n);
        return READ_ERROR;
      }
      *out = (int32_t)n;
      return READ_VALUE;
    }
    case SQLITE_TEXT: {
      const unsigned char* text = sqlite3_value_text(value);
      const int length = sqlite3_value_bytes(value);
      if (text == NULL) {
        sqlite3_snprintf(MESSAGE_SIZE, message, "%s: out of memory", who);
        return READ_ERROR;
      }
      const int status = angles_parse_coordinate((const char*)text, (size_t)length, out);
      if (status != ANGLES_OK) {
        char shown[5 * SHOWN_BYTES + 8];
        quote_text(text, length, shown);
        sqlite3_snprintf(MESSAGE_SIZE, message, "%s: argument %d (%s) %s is not a coordinate: %s",
                         who, index + 1, name, shown, angles_status_text(status));
        return READ_ERROR;
      }
      return READ_VALUE;
    }
    case SQLITE_FLOAT:
      sqlite3_snprintf(MESSAGE_SIZE, message,
                       "%s: argument %d (%s) is a real, not a coordinate (an integer of "
                       "32 bits or a text)",
                       who, index + 1, name);
      return READ_ERROR;
    default:
      sqlite3_snprintf(MESSAGE_SIZE, message,
                       "%s: argument %d (%s) is a blob, not a coordinate (an integer of "
                       "32 bits or a text)",
                       who, index + 1, name);
      return READ_ERROR;
  }
}

/* The move of six arguments: READ_NULL when one of them is NULL (whatever the
 * others are, as a strict SQL function gives), else the first error. */
static enum reading read_move(sqlite3_value** argv, const char* who, int32_t start[3],
                              int32_t end[3], char message[MESSAGE_SIZE]) {
  for (int i = 0; i < 6; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return READ_NULL;
  }
  for (int i = 0; i < 6; ++i) {
    int32_t* slot = i < 3 ? &start[i] : &end[i - 3];
    const enum reading r = read_coordinate(argv[i], who, i, slot, message);
    if (r != READ_VALUE) return r;
  }
  return READ_VALUE;
}

/* The move of a call, or 0 with the call's result already set (NULL or an
 * error). */
static int move_of_call(sqlite3_context* context, sqlite3_value** argv, const char* who,
                        int32_t start[3], int32_t end[3]) {
  char message[MESSAGE_SIZE];
  switch (read_move(argv, who, start, end, message)) {
    case READ_VALUE:
      return 1;
    case READ_NULL:
      sqlite3_result_null(context);
      return 0;
    case READ_ERROR:
      break;
  }
  sqlite3_result_error(context, message, -1);
  return 0;
}

static void result_status_error(sqlite3_context* context, const char* who, int status) {
  char message[MESSAGE_SIZE];
  sqlite3_snprintf(MESSAGE_SIZE, message, "%s: %s", who, angles_status_text(status));
  sqlite3_result_error(context, message, -1);
}

/* angles_ux and angles_uy; the function's user data says which. */
static void angle_function(sqlite3_context* context, int argc, sqlite3_value** argv) {
  (void)argc;
  const int want_uy = sqlite3_user_data(context) != NULL;
  const char* who = want_uy ? "angles_uy" : "angles_ux";
  int32_t start[3], end[3], ux, uy;
  if (!move_of_call(context, argv, who, start, end)) return;
  const int status = angles_compute(start, end, &ux, &uy);
  if (status != ANGLES_OK) {
    result_status_error(context, who, status);
    return;
  }
  sqlite3_result_int(context, want_uy ? uy : ux);
}

static void line_function(sqlite3_context* context, int argc, sqlite3_value** argv) {
  (void)argc;
  int32_t start[3], end[3];
  char line[ANGLES_RESULT_LINE_SIZE];
  size_t length = 0;
  if (!move_of_call(context, argv, "angles_line", start, end)) return;
  const int status = angles_result_line(start, end, line, sizeof line, &length);
  if (status != ANGLES_OK) {
    result_status_error(context, "angles_line", status);
    return;
  }
  sqlite3_result_text(context, line, (int)length, SQLITE_TRANSIENT);
}

/* The subtype SQLite's JSON functions give their results, so that
 * json_object('e', angles_explain(...)) nests the object instead of quoting
 * it as a string. */
#define JSON_SUBTYPE 74

static void explain_function(sqlite3_context* context, int argc, sqlite3_value** argv) {
  (void)argc;
  int32_t start[3], end[3];
  char text[ANGLES_EXPLAIN_SIZE];
  size_t length = 0;
  if (!move_of_call(context, argv, "angles_explain", start, end)) return;
  const int status = angles_explain(start, end, text, sizeof text, &length);
  if (status != ANGLES_OK) {
    result_status_error(context, "angles_explain", status);
    return;
  }
  /* The value is the JSON object: the line without its LF. */
  if (length > 0 && text[length - 1] == '\n') --length;
  sqlite3_result_text(context, text, (int)length, SQLITE_TRANSIENT);
  sqlite3_result_subtype(context, JSON_SUBTYPE);
}

/* The coordinate grammar on the text of any value (an integer's decimal
 * digits, a blob's bytes); NULL for NULL and for a rejected text. */
static void parse_function(sqlite3_context* context, int argc, sqlite3_value** argv) {
  (void)argc;
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const unsigned char* text = sqlite3_value_text(argv[0]);
  const int length = sqlite3_value_bytes(argv[0]);
  int32_t value = 0;
  if (text == NULL) {
    sqlite3_result_error_nomem(context);
  } else if (angles_parse_coordinate((const char*)text, (size_t)length, &value) == ANGLES_OK) {
    sqlite3_result_int(context, value);
  } else {
    sqlite3_result_null(context);
  }
}

static void version_function(sqlite3_context* context, int argc, sqlite3_value** argv) {
  (void)argc;
  (void)argv;
  sqlite3_result_text(context, angles_version(), -1, SQLITE_STATIC);
}

/* ---- angles_check(table_name) ----
 * One row per row of the table whose columns ux and uy are not the angles of
 * its columns x1 .. z2: the row's rowid, the stored angles, the library's (NULL
 * when a coordinate is NULL or cannot be read) and, for a row whose coordinates
 * cannot be read, why. A stored angle agrees only as the same integer. */

enum check_column {
  CHECK_ROW,
  CHECK_UX,
  CHECK_UY,
  CHECK_EXPECTED_UX,
  CHECK_EXPECTED_UY,
  CHECK_PROBLEM,
  CHECK_TABLE_NAME
};

typedef struct check_table {
  sqlite3_vtab base;
  sqlite3* db; /* the connection whose tables are checked */
} check_table;

typedef struct check_cursor {
  sqlite3_vtab_cursor base;
  sqlite3_stmt* rows; /* rowid, x1, y1, z1, x2, y2, z2, ux, uy of the table */
  int at_end;
  int has_expected;
  int32_t expected_ux, expected_uy;
  char problem[MESSAGE_SIZE]; /* empty when the coordinates were read */
} check_cursor;

static int check_connect(sqlite3* db, void* aux, int argc, const char* const* argv,
                         sqlite3_vtab** out, char** error) {
  (void)aux;
  (void)argc;
  (void)argv;
  (void)error;
  const int rc = sqlite3_declare_vtab(db,
                                      "CREATE TABLE x(row INTEGER, ux, uy, expected_ux INTEGER, "
                                      "expected_uy INTEGER, problem TEXT, table_name HIDDEN)");
  if (rc != SQLITE_OK) return rc;
  check_table* table = sqlite3_malloc(sizeof *table);
  if (table == NULL) return SQLITE_NOMEM;
  memset(table, 0, sizeof *table);
  table->db = db;
  *out = &table->base;
  return SQLITE_OK;
}

static int check_disconnect(sqlite3_vtab* table) {
  sqlite3_free(table);
  return SQLITE_OK;
}

/* The table's name is required, as an equality SQLite hands to xFilter. */
static int check_best_index(sqlite3_vtab* table, sqlite3_index_info* info) {
  (void)table;
  for (int i = 0; i < info->nConstraint; ++i) {
    const struct sqlite3_index_constraint* c = &info->aConstraint[i];
    if (c->iColumn != CHECK_TABLE_NAME || c->op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
    if (!c->usable) return SQLITE_CONSTRAINT;
    info->aConstraintUsage[i].argvIndex = 1;
    info->aConstraintUsage[i].omit = 1;
    info->estimatedCost = 1e6;
    return SQLITE_OK;
  }
  info->estimatedCost = 1e300; /* xFilter reports the missing name */
  return SQLITE_OK;
}

static int check_open(sqlite3_vtab* table, sqlite3_vtab_cursor** out) {
  (void)table;
  check_cursor* cursor = sqlite3_malloc(sizeof *cursor);
  if (cursor == NULL) return SQLITE_NOMEM;
  memset(cursor, 0, sizeof *cursor);
  cursor->at_end = 1;
  *out = &cursor->base;
  return SQLITE_OK;
}

static int check_close(sqlite3_vtab_cursor* base) {
  check_cursor* cursor = (check_cursor*)base;
  sqlite3_finalize(cursor->rows);
  sqlite3_free(cursor);
  return SQLITE_OK;
}

static int stored_agrees(sqlite3_value* stored, int has_expected, int32_t expected) {
  if (!has_expected) return sqlite3_value_type(stored) == SQLITE_NULL;
  return sqlite3_value_type(stored) == SQLITE_INTEGER && sqlite3_value_int64(stored) == expected;
}

/* Computes the current row's angles; 1 when the row differs. */
static int check_current_row(check_cursor* cursor) {
  sqlite3_value* coordinates[6];
  for (int i = 0; i < 6; ++i) coordinates[i] = sqlite3_column_value(cursor->rows, i + 1);
  int32_t start[3], end[3];
  cursor->problem[0] = '\0';
  cursor->has_expected = 0;
  switch (read_move(coordinates, "angles_check", start, end, cursor->problem)) {
    case READ_VALUE: {
      const int status = angles_compute(start, end, &cursor->expected_ux, &cursor->expected_uy);
      if (status == ANGLES_OK) {
        cursor->has_expected = 1;
      } else {
        sqlite3_snprintf(MESSAGE_SIZE, cursor->problem, "angles_check: %s",
                         angles_status_text(status));
      }
      break;
    }
    case READ_NULL:
      break;
    case READ_ERROR:
      return 1;
  }
  if (cursor->problem[0] != '\0') return 1;
  return !stored_agrees(sqlite3_column_value(cursor->rows, 7), cursor->has_expected,
                        cursor->expected_ux) ||
         !stored_agrees(sqlite3_column_value(cursor->rows, 8), cursor->has_expected,
                        cursor->expected_uy);
}

/* Steps to the next row that differs, or to the end. */
static int check_next(sqlite3_vtab_cursor* base) {
  check_cursor* cursor = (check_cursor*)base;
  for (;;) {
    const int rc = sqlite3_step(cursor->rows);
    if (rc == SQLITE_DONE) {
      cursor->at_end = 1;
      return SQLITE_OK;
    }
    if (rc != SQLITE_ROW) {
      cursor->at_end = 1;
      base->pVtab->zErrMsg =
          sqlite3_mprintf("angles_check: %s", sqlite3_errmsg(sqlite3_db_handle(cursor->rows)));
      return rc;
    }
    if (check_current_row(cursor)) return SQLITE_OK;
  }
}

static int check_filter(sqlite3_vtab_cursor* base, int index_number, const char* index_text,
                        int argc, sqlite3_value** argv) {
  (void)index_number;
  (void)index_text;
  check_cursor* cursor = (check_cursor*)base;
  sqlite3_vtab* table = base->pVtab;
  sqlite3_finalize(cursor->rows);
  cursor->rows = NULL;
  cursor->at_end = 1;
  const unsigned char* name = argc > 0 ? sqlite3_value_text(argv[0]) : NULL;
  if (name == NULL) {
    sqlite3_free(table->zErrMsg);
    table->zErrMsg = sqlite3_mprintf("angles_check: the table's name is needed");
    return SQLITE_ERROR;
  }
  /* Two levels of the text join the table's name as one quoted identifier;
   * the schema search is SQLite's (temp, main, then attached databases). */
  char* query = sqlite3_mprintf(
      "SELECT rowid, x1, y1, z1, x2, y2, z2, ux, uy FROM \"%w\" ORDER BY rowid", name);
  if (query == NULL) return SQLITE_NOMEM;
  sqlite3* db = ((check_table*)table)->db;
  const int rc = sqlite3_prepare_v2(db, query, -1, &cursor->rows, NULL);
  sqlite3_free(query);
  if (rc != SQLITE_OK) {
    sqlite3_free(table->zErrMsg);
    table->zErrMsg = sqlite3_mprintf("angles_check: %s", sqlite3_errmsg(db));
    return rc;
  }
  cursor->at_end = 0;
  return check_next(base);
}

static int check_eof(sqlite3_vtab_cursor* base) { return ((check_cursor*)base)->at_end; }

static int check_column_value(sqlite3_vtab_cursor* base, sqlite3_context* context, int column) {
  check_cursor* cursor = (check_cursor*)base;
  switch (column) {
    case CHECK_ROW:
      sqlite3_result_value(context, sqlite3_column_value(cursor->rows, 0));
      break;
    case CHECK_UX:
      sqlite3_result_value(context, sqlite3_column_value(cursor->rows, 7));
      break;
    case CHECK_UY:
      sqlite3_result_value(context, sqlite3_column_value(cursor->rows, 8));
      break;
    case CHECK_EXPECTED_UX:
    case CHECK_EXPECTED_UY:
      if (cursor->has_expected) {
        sqlite3_result_int(context,
                           column == CHECK_EXPECTED_UX ? cursor->expected_ux : cursor->expected_uy);
      } else {
        sqlite3_result_null(context);
      }
      break;
    case CHECK_PROBLEM:
      if (cursor->problem[0] != '\0') {
        sqlite3_result_text(context, cursor->problem, -1, SQLITE_TRANSIENT);
      } else {
        sqlite3_result_null(context);
      }
      break;
    default:
      sqlite3_result_null(context);
      break;
  }
  return SQLITE_OK;
}

static int check_rowid(sqlite3_vtab_cursor* base, sqlite_int64* rowid) {
  *rowid = sqlite3_column_int64(((check_cursor*)base)->rows, 0);
  return SQLITE_OK;
}

/* Eponymous only (no xCreate): angles_check exists in every schema as a
 * table-valued function and cannot be made a table of its own. */
static sqlite3_module check_module = {
    .iVersion = 0,
    .xConnect = check_connect,
    .xBestIndex = check_best_index,
    .xDisconnect = check_disconnect,
    .xOpen = check_open,
    .xClose = check_close,
    .xFilter = check_filter,
    .xNext = check_next,
    .xEof = check_eof,
    .xColumn = check_column_value,
    .xRowid = check_rowid,
};

/* Deterministic: the same arguments always give the same result, so the
 * functions may stand in indexes, generated columns and CHECK constraints.
 * Innocuous: no side effects and nothing read but the arguments, so a schema
 * of an untrusted database file may use them under SQLITE_DBCONFIG_TRUSTED_SCHEMA
 * off too. */
#define PURE (SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS)

#ifdef SQLITE_RESULT_SUBTYPE
#define SETS_SUBTYPE SQLITE_RESULT_SUBTYPE
#else
#define SETS_SUBTYPE 0
#endif

static int marker_uy; /* angle_function's user data for angles_uy */

#ifdef _WIN32
__declspec(dllexport)
#else
__attribute__((visibility("default")))
#endif
    int sqlite3_angles_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
  (void)error;
  SQLITE_EXTENSION_INIT2(api);
  struct {
    const char* name;
    int arguments;
    int flags;
    void* data;
    void (*function)(sqlite3_context*, int, sqlite3_value**);
  } const functions[] = {
      {"angles_ux", 6, PURE, NULL, angle_function},
      {"angles_uy", 6, PURE, &marker_uy, angle_function},
      {"angles_line", 6, PURE, NULL, line_function},
      {"angles_explain", 6, PURE | SETS_SUBTYPE, NULL, explain_function},
      {"angles_parse", 1, PURE, NULL, parse_function},
      {"angles_version", 0, PURE, NULL, version_function},
  };
  for (size_t i = 0; i < sizeof functions / sizeof functions[0]; ++i) {
    const int rc =
        sqlite3_create_function(db, functions[i].name, functions[i].arguments, functions[i].flags,
                                functions[i].data, functions[i].function, NULL, NULL);
    if (rc != SQLITE_OK) return rc;
  }
  return sqlite3_create_module(db, "angles_check", &check_module, NULL);
}
