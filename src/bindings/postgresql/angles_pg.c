/* The PostgreSQL extension "angles": the C interface (angles/angles.h) as SQL
 * functions (angles--1.0.0.sql declares them).
 *
 * Every rule of the digits is the library's; this file only turns SQL values
 * into coordinates and results back into values. Each function exists for
 * three kinds of arguments: int4, the coordinates themselves; int8, checked
 * to lie within 32 bits (22003 when one does not); and text, read with the
 * coordinate grammar of the program's arguments (22P02 for a text that is no
 * number, 22003 for one beyond 32 bits). The functions are STRICT, so a NULL
 * argument gives NULL before any of this runs. The library's functions set up
 * and restore the floating-point environment themselves, allocate nothing
 * and raise nothing, so nothing here needs cleaning up on an error. */
#include <postgres.h>

#include <fmgr.h>
#include <funcapi.h>
#include <utils/builtins.h>
#include <utils/fmgrprotos.h>

#include <stdint.h>

#include "angles/angles.h"

PG_MODULE_MAGIC;

/* How the six arguments of a call are given. */
enum argument_kind { ARGUMENTS_INT4, ARGUMENTS_INT8, ARGUMENTS_TEXT };

static const char* const coordinate_names[6] = {"x1", "y1", "z1", "x2", "y2", "z2"};

/* A text as a message shows it: printable ASCII as it is, every other byte
 * as \xHH (the message stays valid in any encoding), the first 64 bytes. */
static char* shown_text(const char* text, size_t length) {
  static const char hex[] = "0123456789ABCDEF";
  StringInfoData out;
  size_t i;
  initStringInfo(&out);
  for (i = 0; i < length && i < 64; ++i) {
    const unsigned char c = (unsigned char)text[i];
    if (c == '"' || c == '\\') {
      appendStringInfoChar(&out, '\\');
      appendStringInfoChar(&out, (char)c);
    } else if (c >= 0x20 && c < 0x7F) {
      appendStringInfoChar(&out, (char)c);
    } else {
      appendStringInfo(&out, "\\x%c%c", hex[c >> 4], hex[c & 0xF]);
    }
  }
  if (length > 64) appendStringInfoString(&out, "...");
  return out.data;
}

/* Argument index of the call, read as a coordinate; an error (that names the
 * function and the argument) when it is not one. */
static int32_t coordinate_argument(FunctionCallInfo fcinfo, enum argument_kind kind, int index,
                                   const char* who) {
  switch (kind) {
    case ARGUMENTS_INT4:
      return PG_GETARG_INT32(index);
    case ARGUMENTS_INT8: {
      const int64 n = PG_GETARG_INT64(index);
      if (n < INT32_MIN || n > INT32_MAX) {
        ereport(ERROR,
                (errcode(ERRCODE_NUMERIC_VALUE_OUT_OF_RANGE),
                 errmsg("%s: argument %d (%s) is out of range: " INT64_FORMAT " is beyond 32 bits",
                        who, index + 1, coordinate_names[index], n)));
      }
      return (int32_t)n;
    }
    case ARGUMENTS_TEXT: {
      text* t = PG_GETARG_TEXT_PP(index);
      const char* bytes = VARDATA_ANY(t);
      const size_t length = VARSIZE_ANY_EXHDR(t);
      int32_t value = 0;
      const int status = angles_parse_coordinate(bytes, length, &value);
      if (status != ANGLES_OK) {
        ereport(ERROR,
                (errcode(status == ANGLES_OUT_OF_RANGE ? ERRCODE_NUMERIC_VALUE_OUT_OF_RANGE
                                                       : ERRCODE_INVALID_TEXT_REPRESENTATION),
                 errmsg("%s: argument %d (%s) \"%s\" is not a coordinate: %s", who, index + 1,
                        coordinate_names[index], shown_text(bytes, length),
                        angles_status_text(status))));
      }
      return value;
    }
  }
  elog(ERROR, "%s: unknown kind of argument", who);
  return 0;
}

static void move_of_call(FunctionCallInfo fcinfo, enum argument_kind kind, const char* who,
                         int32_t start[3], int32_t end[3]) {
  int i;
  for (i = 0; i < 3; ++i) start[i] = coordinate_argument(fcinfo, kind, i, who);
  for (i = 0; i < 3; ++i) end[i] = coordinate_argument(fcinfo, kind, i + 3, who);
}

/* A status other than ANGLES_OK from a computation: the extended unit failed
 * (no 32-bit move does; the library reports it rather than give a digit). */
static void fail_on(int status, const char* who) {
  if (status != ANGLES_OK) {
    ereport(ERROR,
            (errcode(ERRCODE_INTERNAL_ERROR), errmsg("%s: %s", who, angles_status_text(status))));
  }
}

static void compute(FunctionCallInfo fcinfo, enum argument_kind kind, const char* who, int32_t* ux,
                    int32_t* uy) {
  int32_t start[3], end[3];
  move_of_call(fcinfo, kind, who, start, end);
  fail_on(angles_compute(start, end, ux, uy), who);
}

/* The row type of the call, blessed once per call site: looking it up and
 * blessing it anew for every row would cost more than the angles. */
static TupleDesc pair_descriptor(FunctionCallInfo fcinfo) {
  TupleDesc descriptor = (TupleDesc)fcinfo->flinfo->fn_extra;
  if (descriptor == NULL) {
    MemoryContext caller;
    if (get_call_result_type(fcinfo, NULL, &descriptor) != TYPEFUNC_COMPOSITE) {
      ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED),
                      errmsg("angles: called where no row type is expected")));
    }
    caller = MemoryContextSwitchTo(fcinfo->flinfo->fn_mcxt);
    descriptor = BlessTupleDesc(CreateTupleDescCopy(descriptor));
    MemoryContextSwitchTo(caller);
    fcinfo->flinfo->fn_extra = descriptor;
  }
  return descriptor;
}

static Datum angles_pair(FunctionCallInfo fcinfo, enum argument_kind kind) {
  Datum values[2];
  bool nulls[2] = {false, false};
  int32_t ux, uy;
  compute(fcinfo, kind, "angles", &ux, &uy);
  values[0] = Int32GetDatum(ux);
  values[1] = Int32GetDatum(uy);
  return HeapTupleGetDatum(heap_form_tuple(pair_descriptor(fcinfo), values, nulls));
}

static Datum angles_ux_of(FunctionCallInfo fcinfo, enum argument_kind kind) {
  int32_t ux, uy;
  compute(fcinfo, kind, "angles_ux", &ux, &uy);
  return Int32GetDatum(ux);
}

static Datum angles_uy_of(FunctionCallInfo fcinfo, enum argument_kind kind) {
  int32_t ux, uy;
  compute(fcinfo, kind, "angles_uy", &ux, &uy);
  return Int32GetDatum(uy);
}

static Datum angles_line_of(FunctionCallInfo fcinfo, enum argument_kind kind) {
  int32_t start[3], end[3];
  char line[ANGLES_RESULT_LINE_SIZE];
  size_t length = 0;
  move_of_call(fcinfo, kind, "angles_line", start, end);
  fail_on(angles_result_line(start, end, line, sizeof line, &length), "angles_line");
  return PointerGetDatum(cstring_to_text_with_len(line, (int)length));
}

static Datum angles_explain_of(FunctionCallInfo fcinfo, enum argument_kind kind) {
  int32_t start[3], end[3];
  char text[ANGLES_EXPLAIN_SIZE];
  size_t length = 0;
  move_of_call(fcinfo, kind, "angles_explain", start, end);
  fail_on(angles_explain(start, end, text, sizeof text, &length), "angles_explain");
  /* The object, without the line's LF, through jsonb's own input. */
  if (length > 0 && text[length - 1] == '\n') text[length - 1] = '\0';
  return DirectFunctionCall1(jsonb_in, CStringGetDatum(text));
}

/* One SQL-callable function per result and kind of argument. */
#define ANGLES_FUNCTION(name, of, kind) \
  PG_FUNCTION_INFO_V1(name);            \
  Datum name(PG_FUNCTION_ARGS);         \
  Datum name(PG_FUNCTION_ARGS) { return of(fcinfo, kind); }

#define ANGLES_FUNCTIONS(base, of)                 \
  ANGLES_FUNCTION(base##_int4, of, ARGUMENTS_INT4) \
  ANGLES_FUNCTION(base##_int8, of, ARGUMENTS_INT8) \
  ANGLES_FUNCTION(base##_text, of, ARGUMENTS_TEXT)

ANGLES_FUNCTIONS(angles_pg_pair, angles_pair)
ANGLES_FUNCTIONS(angles_pg_ux, angles_ux_of)
ANGLES_FUNCTIONS(angles_pg_uy, angles_uy_of)
ANGLES_FUNCTIONS(angles_pg_line, angles_line_of)
ANGLES_FUNCTIONS(angles_pg_explain, angles_explain_of)

/* The coordinate grammar; NULL for a rejected text. */
PG_FUNCTION_INFO_V1(angles_pg_parse);
Datum angles_pg_parse(PG_FUNCTION_ARGS);
Datum angles_pg_parse(PG_FUNCTION_ARGS) {
  text* t = PG_GETARG_TEXT_PP(0);
  int32_t value = 0;
  if (angles_parse_coordinate(VARDATA_ANY(t), VARSIZE_ANY_EXHDR(t), &value) != ANGLES_OK) {
    PG_RETURN_NULL();
  }
  PG_RETURN_INT32(value);
}

PG_FUNCTION_INFO_V1(angles_pg_version);
Datum angles_pg_version(PG_FUNCTION_ARGS);
Datum angles_pg_version(PG_FUNCTION_ARGS) {
  (void)fcinfo;
  PG_RETURN_TEXT_P(cstring_to_text(angles_version()));
}
