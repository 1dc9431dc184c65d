/* The C interface as a C program sees it: nothing but <angles/angles.h>, built
 * as C99 against the shared library and against the archive alike.
 *
 *   angles_c_test            every check below; status 0 when all pass
 *   angles_c_test --lines    reads moves from standard input, six coordinate
 *                            texts a line, and writes for each what the angles
 *                            program writes for those six arguments (nothing
 *                            for a rejected one), for check_c_lines.sh to
 *                            compare with the program itself
 *
 * The checks: parse statuses and values for the table of texts every suite
 * reads (tests/data/coordinates.tsv); null
 * arguments; the result line's buffer sizes; the status texts and the
 * version; angles_compute_many against angles_compute on thousands of moves
 * of every kind; every function under a table of the caller's
 * floating-point environments (rounding modes, precisions, unmasked
 * exceptions, flags raised; by the x87's and the SSE unit's own words on
 * x86, through <fenv.h> elsewhere): the same bytes, the environment given
 * back exactly, no trap; eight threads at once getting the same results. */
#if !defined(_WIN32)
#define _POSIX_C_SOURCE 200809L
#endif

#include <angles/angles.h>
#include <ctype.h>
#include <limits.h>
#include <setjmp.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "../support/caller_states.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#if !defined(_MSC_VER)
#include <pthread.h>
#define ANGLES_TEST_THREADS 1
#endif

#if (defined(__i386__) || defined(__x86_64__)) && defined(__GNUC__)
#define ANGLES_TEST_X86 1
#else
#include <fenv.h>
#endif

static int failures = 0;

static void fail(const char* what, long long detail) {
  ++failures;
  if (failures <= 50) fprintf(stderr, "FAILED: %s (%lld)\n", what, detail);
}

#define CHECK(condition, detail)                  \
  do {                                            \
    if (!(condition)) fail(#condition, (detail)); \
  } while (0)

/* ---- a move generator of its own: a 64-bit LCG, the same on every build ---- */

static uint64_t lcg_state = 0x2545F4914F6CDD1DULL;

static uint32_t next_random(void) {
  lcg_state = lcg_state * 6364136223846793005ULL + 1442695040888963407ULL;
  return (uint32_t)(lcg_state >> 32);
}

/* A uniformly spread 32-bit value, as a two's complement int32_t. */
static int32_t random_int32(void) {
  const uint32_t bits = next_random();
  return bits <= (uint32_t)INT32_MAX ? (int32_t)bits : (int32_t)(bits - 2147483648U) + INT32_MIN;
}

/* -limit .. limit */
static int32_t random_within(int32_t limit) {
  return (int32_t)(next_random() % (uint32_t)(2 * limit + 1)) - limit;
}

static const int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -8388608,      -1,       0,
                                   1,         8388607,       INT32_MAX - 1, INT32_MAX};
#define EXTREME_COUNT (sizeof extremes / sizeof extremes[0])

/* Move i of a mixed set, written to move[0..5]: in-domain and in-box moves
 * (differences within 181), widened ones (any 32-bit coordinates), ends of
 * the 32-bit range, and moves along one axis or none. */
static void mixed_move(size_t i, int32_t move[6]) {
  int k;
  switch (i % 5) {
    case 0: /* differences within the table's box, around any start */
    case 1:
      for (k = 0; k < 3; ++k) {
        move[k] = random_within(8388608 - 200);
        move[k + 3] = move[k] + random_within(181);
      }
      break;
    case 2: /* widened: any coordinates */
      for (k = 0; k < 6; ++k) move[k] = random_int32();
      break;
    case 3: /* the ends of the range */
      for (k = 0; k < 6; ++k) move[k] = extremes[next_random() % EXTREME_COUNT];
      break;
    default: /* along one axis, or no move at all */
      for (k = 0; k < 3; ++k) move[k] = move[k + 3] = random_within(1000);
      k = (int)(next_random() % 4);
      if (k < 3) move[k + 3] = random_int32();
      break;
  }
}

/* ---- parsing ---- */

/* The table of coordinate texts every suite reads (tests/data/coordinates.tsv):
 * a text, a tab, then its value or the reason it is refused. The tree's build
 * compiles its path in as ANGLES_C_TEST_COORDINATES; a build elsewhere (the
 * install check's consumers) finds it from this file's own path. */

/* A text field of the table, decoded into out (at least as long as the
 * field's bytes expand to; returns the length, or -1 for a malformed field):
 * \\ a backslash, \xHH a byte, \( \) a group, \{N} the byte, escape or group
 * before it N times in all. */
static long decode_text(const char* field, size_t size, char* out, size_t room) {
  size_t length = 0;
  size_t unit = (size_t)-1;  /* where the last unit begins in out */
  size_t group = (size_t)-1; /* where an open group begins */
  size_t i = 0;
  while (i < size) {
    if (field[i] != '\\') {
      if (length == room) return -1;
      unit = length;
      out[length++] = field[i++];
    } else if (i + 1 < size && field[i + 1] == '\\') {
      if (length == room) return -1;
      unit = length;
      out[length++] = '\\';
      i += 2;
    } else if (i + 3 < size && field[i + 1] == 'x' && isxdigit((unsigned char)field[i + 2]) &&
               isxdigit((unsigned char)field[i + 3])) {
      char hex[3];
      if (length == room) return -1;
      hex[0] = field[i + 2];
      hex[1] = field[i + 3];
      hex[2] = '\0';
      unit = length;
      out[length++] = (char)strtol(hex, NULL, 16);
      i += 4;
    } else if (i + 1 < size && field[i + 1] == '(' && group == (size_t)-1) {
      group = length;
      i += 2;
    } else if (i + 1 < size && field[i + 1] == ')' && group != (size_t)-1) {
      unit = group;
      group = (size_t)-1;
      i += 2;
    } else if (i + 1 < size && field[i + 1] == '{' && unit != (size_t)-1) {
      char* close = NULL;
      const long count = strtol(field + i + 2, &close, 10);
      const size_t copy = length - unit;
      long n;
      if (close == field + i + 2 || *close != '}' || count < 1) return -1;
      for (n = 1; n < count; ++n) {
        if (room - length < copy) return -1;
        memcpy(out + length, out + unit, copy);
        length += copy;
      }
      unit = (size_t)-1;
      i = (size_t)(close - field) + 1;
    } else {
      return -1;
    }
  }
  return group == (size_t)-1 ? (long)length : -1;
}

/* The status a reason of the table names, or -1 for a value. */
static int reason_status(const char* outcome) {
  static const struct {
    const char* name;
    int status;
  } reasons[] = {{"too_long", ANGLES_TOO_LONG},
                 {"no_digits", ANGLES_NO_DIGITS},
                 {"bad_digit", ANGLES_BAD_DIGIT},
                 {"out_of_range", ANGLES_OUT_OF_RANGE}};
  size_t i;
  for (i = 0; i < sizeof reasons / sizeof reasons[0]; ++i) {
    if (strcmp(outcome, reasons[i].name) == 0) return reasons[i].status;
  }
  return -1;
}

static void check_one_parse(const char* text, size_t length, int status, int32_t value) {
  int32_t got = 0x5A5A5A5A;
  const int result = angles_parse_coordinate(text, length, &got);
  if (result != status) {
    fprintf(stderr, "  text \"%.*s\" (%u bytes): status %d, expected %d\n",
            (int)(length < 40 ? length : 40), text, (unsigned)length, result, status);
  }
  CHECK(result == status, result);
  if (status == ANGLES_OK) {
    CHECK(got == value, got);
  } else {
    CHECK(got == 0x5A5A5A5A, got); /* a rejected text writes no value */
  }
}

/* Every case of the table, through angles_parse_coordinate. */
static void check_parse_table(void) {
  enum { TEXT_ROOM = 1 << 20 };
  static char line[TEXT_ROOM];
  static char text[TEXT_ROOM];
  FILE* table;
  int number = 0;
  int cases = 0;
#if defined(ANGLES_C_TEST_COORDINATES)
  const char* path = ANGLES_C_TEST_COORDINATES;
#else
  static char path[4096];
  const char* slash = strrchr(__FILE__, '/');
  const size_t directory = slash == NULL ? 0 : (size_t)(slash - __FILE__) + 1;
  CHECK(directory + 32 < sizeof path, (long long)directory);
  if (directory + 32 >= sizeof path) return;
  memcpy(path, __FILE__, directory);
  strcpy(path + directory, "../data/coordinates.tsv");
#endif
  table = fopen(path, "rb");
  if (table == NULL) fprintf(stderr, "  cannot read %s\n", path);
  CHECK(table != NULL, 0);
  if (table == NULL) return;
  while (fgets(line, sizeof line, table) != NULL) {
    size_t size = strlen(line);
    char* tab;
    char* outcome;
    long length;
    int status;
    ++number;
    while (size > 0 && (line[size - 1] == '\n' || line[size - 1] == '\r')) line[--size] = '\0';
    if (size == 0 || line[0] == '#') continue;
    tab = strchr(line, '\t');
    CHECK(tab != NULL, number);
    if (tab == NULL) continue;
    outcome = tab + 1;
    outcome[strcspn(outcome, "\t")] = '\0';
    length = decode_text(line, (size_t)(tab - line), text, sizeof text);
    CHECK(length >= 0, number);
    if (length < 0) continue;
    status = reason_status(outcome);
    if (status < 0) {
      char* end = NULL;
      const long long value = strtoll(outcome, &end, 10);
      CHECK(end != outcome && *end == '\0' && value >= INT32_MIN && value <= INT32_MAX, number);
      check_one_parse(text, (size_t)length, ANGLES_OK, (int32_t)value);
    } else {
      check_one_parse(text, (size_t)length, status, 0);
    }
    ++cases;
  }
  CHECK(ferror(table) == 0, number);
  fclose(table);
  CHECK(cases > 100, cases);
}

static void check_parse(void) {
  check_parse_table();
  /* Length, not a NUL, ends the text: bytes past the length are not read. */
  check_one_parse("123", 2, ANGLES_OK, 12);
  check_one_parse(
      "12\0"
      "3",
      2, ANGLES_OK, 12);
}

/* ---- null arguments, the result line, texts, the version ---- */

static void check_null_arguments(void) {
  const int32_t start[3] = {0, 0, 0};
  const int32_t end[3] = {3, 4, 0};
  const int32_t moves[6] = {0, 0, 0, 3, 4, 0};
  int32_t ux = -7;
  int32_t uy = -7;
  int32_t out[2] = {-7, -7};
  int32_t value = -7;
  size_t done = 99;
  size_t length = 99;
  char buffer[ANGLES_RESULT_LINE_SIZE];

  CHECK(angles_compute(NULL, end, &ux, &uy) == ANGLES_NULL_ARGUMENT, 0);
  CHECK(angles_compute(start, NULL, &ux, &uy) == ANGLES_NULL_ARGUMENT, 0);
  CHECK(angles_compute(start, end, NULL, &uy) == ANGLES_NULL_ARGUMENT, 0);
  CHECK(angles_compute(start, end, &ux, NULL) == ANGLES_NULL_ARGUMENT, 0);
  CHECK(ux == -7 && uy == -7, ux);

  CHECK(angles_compute_many(NULL, 1, out, &done) == ANGLES_NULL_ARGUMENT, 0);
  CHECK(done == 0, (long long)done);
  done = 99;
  CHECK(angles_compute_many(moves, 1, NULL, &done) == ANGLES_NULL_ARGUMENT, 0);
  CHECK(done == 0, (long long)done);
  CHECK(out[0] == -7 && out[1] == -7, out[0]);
  /* No moves: nothing is read, so no pointer is needed. */
  done = 99;
  CHECK(angles_compute_many(NULL, 0, NULL, &done) == ANGLES_OK, 0);
  CHECK(done == 0, (long long)done);
  /* done is optional. */
  CHECK(angles_compute_many(moves, 1, out, NULL) == ANGLES_OK, 0);
  CHECK(out[0] == 45 && out[1] == 90, out[0]);

  CHECK(angles_parse_coordinate("1", 1, NULL) == ANGLES_NULL_ARGUMENT, 0);
  CHECK(angles_parse_coordinate(NULL, 1, &value) == ANGLES_NULL_ARGUMENT, 0);
  /* A null text of no bytes is the empty text. */
  CHECK(angles_parse_coordinate(NULL, 0, &value) == ANGLES_NO_DIGITS, 0);
  CHECK(value == -7, value);

  CHECK(angles_result_line(NULL, end, buffer, sizeof buffer, &length) == ANGLES_NULL_ARGUMENT, 0);
  CHECK(angles_result_line(start, NULL, buffer, sizeof buffer, &length) == ANGLES_NULL_ARGUMENT, 0);
  CHECK(angles_result_line(start, end, NULL, 5, &length) == ANGLES_NULL_ARGUMENT, 0);
  /* No buffer and no room: the length is asked for. */
  CHECK(angles_result_line(start, end, NULL, 0, &length) == ANGLES_BUFFER_TOO_SMALL, 0);
  CHECK(length == strlen("[0,0,0] => [3,4,0]: uX=45 uY=90\r\n"), (long long)length);
  /* The length is optional. */
  CHECK(angles_result_line(start, end, buffer, sizeof buffer, NULL) == ANGLES_OK, 0);
  CHECK(strcmp(buffer, "[0,0,0] => [3,4,0]: uX=45 uY=90\r\n") == 0, 0);
}

/* Whether a buffer still holds the 'Z's it was filled with. */
static int untouched(const char* buffer, size_t size) {
  size_t i;
  for (i = 0; i < size; ++i) {
    if (buffer[i] != 'Z') return 0;
  }
  return 1;
}

static void check_result_line_sizes(void) {
  /* The longest coordinates there are, and a short move. */
  static const int32_t moves[][6] = {
      {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
      {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX},
      {-1000000000, -1000000000, -1000000000, -2147483647, -2147483647, -2147483647},
      {0, 0, 0, 3, 4, 0},
  };
  size_t m;
  for (m = 0; m < sizeof moves / sizeof moves[0]; ++m) {
    char buffer[ANGLES_RESULT_LINE_SIZE + 8];
    size_t length = 0;
    size_t size;
    CHECK(angles_result_line(moves[m], moves[m] + 3, buffer, sizeof buffer, &length) == ANGLES_OK,
          (long long)m);
    CHECK(length + 1 <= ANGLES_RESULT_LINE_SIZE, (long long)length);
    CHECK(strlen(buffer) == length, (long long)length);
    CHECK(length >= 2 && buffer[length - 2] == '\r' && buffer[length - 1] == '\n',
          (long long)length);
    /* Every size too small by even one byte (the NUL's): nothing written,
     * the length still told. */
    for (size = 0; size <= length; ++size) {
      char small[ANGLES_RESULT_LINE_SIZE + 8];
      size_t told = 0;
      memset(small, 'Z', sizeof small);
      CHECK(
          angles_result_line(moves[m], moves[m] + 3, small, size, &told) == ANGLES_BUFFER_TOO_SMALL,
          (long long)size);
      CHECK(told == length, (long long)told);
      CHECK(untouched(small, sizeof small), (long long)size);
    }
    /* Exactly enough. */
    {
      char exact[ANGLES_RESULT_LINE_SIZE + 8];
      memset(exact, 'Z', sizeof exact);
      CHECK(angles_result_line(moves[m], moves[m] + 3, exact, length + 1, NULL) == ANGLES_OK, 0);
      CHECK(memcmp(exact, buffer, length + 1) == 0 && exact[length + 1] == 'Z', 0);
    }
  }
}

static void check_texts_and_version(void) {
  char expected[32];
  int status;
  int other;
  for (status = ANGLES_OK; status <= ANGLES_NUMERIC_FAILURE; ++status) {
    const char* text = angles_status_text(status);
    CHECK(text != NULL && text[0] != '\0', status);
    CHECK(strcmp(text, angles_status_text(-1)) != 0, status);
    for (other = ANGLES_OK; other < status; ++other) {
      CHECK(strcmp(text, angles_status_text(other)) != 0, status);
    }
  }
  CHECK(angles_status_text(-1) != NULL, 0);
  CHECK(angles_status_text(1000) != NULL, 0);
  CHECK(angles_status_text(INT_MIN) == angles_status_text(INT_MAX), 0);

  /* The library is the header's, and both carry the project's version
   * (ANGLES_C_TEST_PROJECT_VERSION, from the project() line, in the tree's
   * build; a build elsewhere has the installed header's word for it). */
  CHECK(strcmp(angles_version(), ANGLES_VERSION) == 0, 0);
  sprintf(expected, "%d.%d.%d", ANGLES_VERSION_MAJOR, ANGLES_VERSION_MINOR, ANGLES_VERSION_PATCH);
  CHECK(strcmp(expected, ANGLES_VERSION) == 0, 0);
#if defined(ANGLES_C_TEST_PROJECT_VERSION)
  CHECK(strcmp(ANGLES_VERSION, ANGLES_C_TEST_PROJECT_VERSION) == 0, 0);
#endif
}

/* ---- many moves against one move ---- */

#define MANY_MOVES 5000

static int32_t many_coordinates[6 * MANY_MOVES];
static int32_t single_angles[2 * MANY_MOVES];

static void make_moves(void) {
  size_t i;
  int k;
  for (i = 0; i < MANY_MOVES; ++i) {
    mixed_move(i, many_coordinates + 6 * i);
    CHECK(angles_compute(many_coordinates + 6 * i, many_coordinates + 6 * i + 3,
                         &single_angles[2 * i], &single_angles[2 * i + 1]) == ANGLES_OK,
          (long long)i);
    for (k = 0; k < 2; ++k) {
      CHECK(single_angles[2 * i + (size_t)k] >= 0 && single_angles[2 * i + (size_t)k] <= 360,
            single_angles[2 * i + (size_t)k]);
    }
  }
}

/* The angles of moves [first, first + count) in one call, against
 * angles_compute's. */
static int many_agree(size_t first, size_t count, int32_t* out) {
  size_t done = 12345;
  size_t i;
  int agree = 1;
  if (angles_compute_many(many_coordinates + 6 * first, count, out, &done) != ANGLES_OK) return 0;
  if (done != count) return 0;
  for (i = 0; i < 2 * count; ++i) agree &= out[i] == single_angles[2 * first + i];
  return agree;
}

static void check_many(void) {
  static int32_t out[2 * MANY_MOVES];
  size_t first = 0;
  size_t count = 1;
  CHECK(many_agree(0, MANY_MOVES, out), 0);
  /* In calls of every size from 1 up, one after another. */
  while (first < MANY_MOVES) {
    if (count > MANY_MOVES - first) count = MANY_MOVES - first;
    CHECK(many_agree(first, count, out), (long long)first);
    first += count;
    count = count * 3 / 2 + 1;
  }
}

/* ---- the caller's floating-point environment ---- */

/* Every function of the interface is called under many environments of a
 * caller's: what it writes and returns must be what it writes and returns
 * under the default one, the environment must come back exactly as it was
 * (control words and flags), and nothing may trap, whatever the caller has
 * unmasked. Each call of the table writes its statuses and results as bytes
 * to compare. */

#define CALL_COUNT 7

static const char* const call_names[CALL_COUNT] = {
    "angles_compute",          "angles_compute_many", "angles_result_line", "angles_explain",
    "angles_parse_coordinate", "angles_status_text",  "angles_version"};

/* The moves of the single-move calls: the first is one whose double formula
 * gives another digit when rounded toward zero or down (44, not 45), the
 * last the widest of all. */
static const int32_t environment_moves[][6] = {
    {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1351, 0, 780},
    {0, 0, 0, 3, 4, 0}, {0, 0, 0, -1, 0, 52},
    {0, 0, 0, 0, 0, 0}, {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}};
#define ENVIRONMENT_MOVES (sizeof environment_moves / sizeof environment_moves[0])

struct call_output {
  size_t size;
  unsigned char bytes[8 * MANY_MOVES + ENVIRONMENT_MOVES * ANGLES_EXPLAIN_SIZE + 64];
};

static void append(struct call_output* out, const void* bytes, size_t size) {
  if (out->size + size <= sizeof out->bytes) memcpy(out->bytes + out->size, bytes, size);
  out->size += size;
}

static void append_status(struct call_output* out, int status) {
  const unsigned char byte = (unsigned char)status;
  append(out, &byte, 1);
}

/* Call `call` of call_names and write what it gave to *out. Integer work
 * alone between the calls of the interface: the caller's environment, which
 * may unmask every exception, is in force throughout. */
static void make_call(int call, struct call_output* out) {
  static int32_t many_out[2 * MANY_MOVES];
  static char text[ANGLES_EXPLAIN_SIZE];
  size_t m;
  out->size = 0;
  if (call == 1) {
    size_t done = 0;
    append_status(out, angles_compute_many(many_coordinates, MANY_MOVES, many_out, &done));
    append(out, &done, sizeof done);
    append(out, many_out, sizeof many_out);
    return;
  }
  if (call == 4) {
    static const char* const texts[] = {"-$7FFFFFFF", "0x1f", "2147483648", "1.5"};
    for (m = 0; m < sizeof texts / sizeof texts[0]; ++m) {
      int32_t value = 0;
      append_status(out, angles_parse_coordinate(texts[m], strlen(texts[m]), &value));
      append(out, &value, sizeof value);
    }
    return;
  }
  if (call == 5 || call == 6) {
    const char* const words =
        call == 5 ? angles_status_text(ANGLES_OUT_OF_RANGE) : angles_version();
    append(out, words, strlen(words));
    return;
  }
  for (m = 0; m < ENVIRONMENT_MOVES; ++m) {
    const int32_t* start = environment_moves[m];
    const int32_t* end = environment_moves[m] + 3;
    size_t length = 0;
    if (call == 0) {
      int32_t angles[2] = {-1, -1};
      append_status(out, angles_compute(start, end, &angles[0], &angles[1]));
      append(out, angles, sizeof angles);
    } else {
      append_status(out, call == 2 ? angles_result_line(start, end, text, sizeof text, &length)
                                   : angles_explain(start, end, text, sizeof text, &length));
      append(out, text, length);
    }
  }
}

static struct call_output reference_outputs[CALL_COUNT];
static struct call_output environment_output;

static int same_output(const struct call_output* a, const struct call_output* b) {
  return a->size == b->size && a->size <= sizeof a->bytes &&
         memcmp(a->bytes, b->bytes, a->size) == 0;
}

/* A trap in a call: reported, and the table goes on with the next call
 * where the platform lets a signal handler jump out (POSIX); elsewhere the
 * program ends. */
static const char* volatile trapped_call = "";
static const char* volatile trapped_state = "";

#if defined(_WIN32)
static void on_trap(int signal_number) {
  (void)signal_number;
  fprintf(stderr, "FAILED: a floating-point trap in %s under %s\n", trapped_call, trapped_state);
  _Exit(1);
}
#define CALL_TRAPPED() 0
#else
static sigjmp_buf trap_return;
static void on_trap(int signal_number) {
  (void)signal_number;
  siglongjmp(trap_return, 1);
}
#define CALL_TRAPPED() (sigsetjmp(trap_return, 1) != 0)
#endif

/* The default environment's outputs, against which every other is held. */
static void make_reference_outputs(void) {
  int call;
  for (call = 0; call < CALL_COUNT; ++call) {
    make_call(call, &reference_outputs[call]);
    CHECK(reference_outputs[call].size <= sizeof reference_outputs[call].bytes, call);
  }
}

/* Every call under the environment that `enter` loads (with `argument`),
 * compared with `same_state` on what `read` gives before and after. */
struct environment_probe {
  void (*enter)(const void* argument);
  int (*kept)(const void* argument);
  void (*leave)(void);
  void (*report)(void); /* after a failure to give the environment back */
  const char* name;
};

/* One call of the table under the probe's environment. (A function of its
 * own, so that nothing the jump from the trap handler returns past is
 * changed after the sigsetjmp.) */
static void check_call_under(const struct environment_probe* probe, const void* argument,
                             int call) {
  int kept;
  trapped_call = call_names[call];
  trapped_state = probe->name;
  if (CALL_TRAPPED()) {
    probe->leave();
    fprintf(stderr, "FAILED: a floating-point trap in %s under %s\n", call_names[call],
            probe->name);
    ++failures;
    return;
  }
  probe->enter(argument);
  make_call(call, &environment_output);
  kept = probe->kept(argument);
  probe->leave();
  if (!kept) {
    fprintf(stderr, "FAILED: %s did not give back %s\n", call_names[call], probe->name);
    probe->report();
    ++failures;
  }
  if (!same_output(&environment_output, &reference_outputs[call])) {
    fprintf(stderr, "FAILED: %s gave other bytes under %s\n", call_names[call], probe->name);
    ++failures;
  }
}

static void check_calls_under(const struct environment_probe* probe, const void* argument) {
  int call;
  for (call = 0; call < CALL_COUNT; ++call) check_call_under(probe, argument, call);
  trapped_call = "";
  trapped_state = "";
}

#if defined(ANGLES_TEST_X86)
/* On x86, the units themselves: the x87's control word and status word and
 * the SSE unit's MXCSR, each loaded and read whole. */

struct fp_state {
  uint16_t x87_control;
  uint16_t x87_status;
  uint32_t mxcsr;
};

/* By the instructions that do not wait: with an exception unmasked and its
 * flag pending, a waiting one would trap. */
static struct fp_state read_fp_state(void) {
  struct fp_state state;
  __asm__ __volatile__("fnstcw %0" : "=m"(state.x87_control));
  __asm__ __volatile__("fnstsw %0" : "=m"(state.x87_status));
  __asm__ __volatile__("stmxcsr %0" : "=m"(state.mxcsr));
  return state;
}

/* Loads a control word and exception flags into the x87 (through its
 * environment, so that no flag needs an operation to raise it, and FLDENV
 * does not wait: a flag pending under an unmasked exception is pending
 * after it, not trapped) and a word into the MXCSR. FNCLEX first, so that
 * the flags of the state before are not pending; the condition codes and
 * the stack top stay as they are. */
static void set_fp_state(uint16_t control, uint16_t flags, uint32_t mxcsr) {
  /* fnstenv's 28 bytes: control word, status word, ... each in 4 bytes. */
  uint32_t environment[7];
  __asm__ __volatile__("fnclex\n\tfnstenv %0" : "=m"(environment));
  environment[0] = (environment[0] & 0xFFFF0000U) | control;
  environment[1] = (environment[1] & ~0x3FU) | flags;
  __asm__ __volatile__("fldenv %0" : : "m"(environment));
  __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr));
}

/* The whole control word, the whole status word (flags, stack fault,
 * summary and busy bits, condition codes, stack top) and the whole MXCSR. */
static int same_fp_state(struct fp_state a, struct fp_state b) {
  return a.x87_control == b.x87_control && a.x87_status == b.x87_status && a.mxcsr == b.mxcsr;
}

struct caller_state {
  const char* name;
  uint16_t x87_control;
  uint16_t x87_flags;
  uint32_t mxcsr;
};

static struct fp_state fp_state_before;
static struct fp_state fp_state_after;

static void enter_x86(const void* argument) {
  const struct caller_state* state = (const struct caller_state*)argument;
  set_fp_state(state->x87_control, state->x87_flags, state->mxcsr);
  fp_state_before = read_fp_state();
}

static int kept_x86(const void* argument) {
  (void)argument;
  fp_state_after = read_fp_state();
  return same_fp_state(fp_state_before, fp_state_after);
}

/* The environment of the runtime and of this program, for what follows. */
static void leave_x86(void) { set_fp_state(0x037F, 0, 0x1F80); }

static void report_x86(void) {
  fprintf(stderr, "  x87 control %04X -> %04X, status %04X -> %04X, MXCSR %08X -> %08X\n",
          fp_state_before.x87_control, fp_state_after.x87_control, fp_state_before.x87_status,
          fp_state_after.x87_status, (unsigned)fp_state_before.mxcsr,
          (unsigned)fp_state_after.mxcsr);
}

static void check_environment_by_target(void) {
  static char names[16 + 8][80];
  struct environment_probe probe;
  size_t i;
  unsigned field;
  probe.enter = enter_x86;
  probe.kept = kept_x86;
  probe.leave = leave_x86;
  probe.report = report_x86;
  for (i = 0; i < ANGLES_CALLER_STATE_COUNT; ++i) {
    struct caller_state state;
    state.name = probe.name = angles_caller_states[i].name;
    state.x87_control = angles_caller_states[i].x87_control;
    state.x87_flags = angles_caller_states[i].x87_flags;
    state.mxcsr = angles_caller_states[i].mxcsr;
    check_calls_under(&probe, &state);
  }
  /* Every x87 precision (24, reserved, 53, 64 bits) with every rounding
   * (nearest, down, up, toward zero), all masked. */
  for (field = 0; field < 16; ++field) {
    struct caller_state state;
    state.x87_control = (uint16_t)(0x007FU | ((field & 3U) << 8) | ((field >> 2) << 10));
    state.x87_flags = 0;
    state.mxcsr = 0x1F80;
    sprintf(names[field], "x87 control %04X", state.x87_control);
    state.name = probe.name = names[field];
    check_calls_under(&probe, &state);
  }
  /* Every MXCSR rounding, without and with flush to zero and denormals are
   * zero, all masked. */
  for (field = 0; field < 8; ++field) {
    struct caller_state state;
    state.x87_control = 0x037F;
    state.x87_flags = 0;
    state.mxcsr = 0x1F80U | ((field & 3U) << 13) | ((field & 4U) != 0 ? 0x8040U : 0U);
    sprintf(names[16 + field], "MXCSR %04X", (unsigned)state.mxcsr);
    state.name = probe.name = names[16 + field];
    check_calls_under(&probe, &state);
  }
}
#else
/* Elsewhere through <fenv.h>: each rounding mode the C library names, with
 * no flag and with every flag raised. (On x86 the words above say more, and
 * need no libm: the programs built from this file against the shared
 * library link none.) */

struct portable_state {
  int rounding;
  int flags;
};

static int portable_flags_before = 0;

static void enter_portable(const void* argument) {
  const struct portable_state* state = (const struct portable_state*)argument;
  feclearexcept(FE_ALL_EXCEPT);
  if (state->flags != 0) feraiseexcept(state->flags);
  fesetround(state->rounding);
  portable_flags_before = fetestexcept(FE_ALL_EXCEPT);
}

static int kept_portable(const void* argument) {
  const struct portable_state* state = (const struct portable_state*)argument;
  const int rounding = fegetround();
  const int flags = fetestexcept(FE_ALL_EXCEPT);
  return rounding == state->rounding && flags == portable_flags_before;
}

static void leave_portable(void) {
  fesetround(FE_TONEAREST);
  feclearexcept(FE_ALL_EXCEPT);
}

static void report_portable(void) {}

static void check_environment_by_target(void) {
  static const int roundings[] = {
    FE_TONEAREST,
#if defined(FE_DOWNWARD)
    FE_DOWNWARD,
#endif
#if defined(FE_UPWARD)
    FE_UPWARD,
#endif
#if defined(FE_TOWARDZERO)
    FE_TOWARDZERO,
#endif
  };
  static char names[2 * sizeof roundings / sizeof roundings[0]][64];
  size_t r;
  int raised;
  for (r = 0; r < sizeof roundings / sizeof roundings[0]; ++r) {
    for (raised = 0; raised < 2; ++raised) {
      char* name = names[2 * r + (size_t)raised];
      const struct portable_state state = {roundings[r], raised ? FE_ALL_EXCEPT : 0};
      struct environment_probe probe;
      if (fesetround(state.rounding) != 0) continue; /* named, but not to be had */
      fesetround(FE_TONEAREST);
      sprintf(name, "<fenv.h> rounding %d, flags %d", state.rounding, state.flags);
      probe.enter = enter_portable;
      probe.kept = kept_portable;
      probe.leave = leave_portable;
      probe.report = report_portable;
      probe.name = name;
      check_calls_under(&probe, &state);
    }
  }
}

#endif

/* The trap handler for the table's calls. (POSIX's sigaction, as C's signal
 * may reset the handler when it runs.) */
static void check_environment(void) {
#if defined(_WIN32)
  void (*previous)(int) = signal(SIGFPE, on_trap);
#else
  struct sigaction action;
  struct sigaction previous;
  memset(&action, 0, sizeof action);
  action.sa_handler = on_trap;
  sigemptyset(&action.sa_mask);
  CHECK(sigaction(SIGFPE, &action, &previous) == 0, 0);
#endif
  make_reference_outputs();
  check_environment_by_target();
#if defined(_WIN32)
  signal(SIGFPE, previous);
#else
  sigaction(SIGFPE, &previous, NULL);
#endif
}

/* ---- threads ---- */

#if defined(ANGLES_TEST_THREADS)
#define THREADS 8

struct thread_work {
  int index;
  int agree;
};

static void* thread_main(void* argument) {
  struct thread_work* work = (struct thread_work*)argument;
  static int32_t outs[THREADS][2 * MANY_MOVES];
  int32_t* out = outs[work->index];
  size_t i;
  int round;
  work->agree = 1;
#if defined(ANGLES_TEST_X86)
  /* Each thread its own rounding: the words belong to threads. */
  set_fp_state((uint16_t)(0x007F | ((unsigned)(work->index % 4) << 10)), 0, 0x1F80);
#endif
  for (round = 0; round < 3; ++round) {
    work->agree &= many_agree(0, MANY_MOVES, out);
    for (i = (size_t)work->index; i < MANY_MOVES; i += 7) {
      int32_t ux = -1;
      int32_t uy = -1;
      work->agree &= angles_compute(many_coordinates + 6 * i, many_coordinates + 6 * i + 3, &ux,
                                    &uy) == ANGLES_OK;
      work->agree &= ux == single_angles[2 * i] && uy == single_angles[2 * i + 1];
    }
  }
#if defined(ANGLES_TEST_X86)
  {
    const struct fp_state after = read_fp_state();
    work->agree &= after.x87_control == (uint16_t)(0x007F | ((unsigned)(work->index % 4) << 10));
  }
#endif
  return NULL;
}

static void check_threads(void) {
  pthread_t threads[THREADS];
  struct thread_work work[THREADS];
  int t;
  for (t = 0; t < THREADS; ++t) {
    work[t].index = t;
    work[t].agree = 0;
    CHECK(pthread_create(&threads[t], NULL, thread_main, &work[t]) == 0, t);
  }
  for (t = 0; t < THREADS; ++t) {
    CHECK(pthread_join(threads[t], NULL) == 0, t);
    CHECK(work[t].agree, t);
  }
}
#else
static void check_threads(void) {}
#endif

/* The explanation's JSON line: the length protocol of angles_result_line, and
 * the pair at its end is angles_compute's. */
static void check_explain(void) {
  static const int32_t moves[][6] = {
      {0, 0, 0, 3, 4, 0},
      {0, 0, 0, 0, 0, 0},
      {0, 0, 0, -2, -5, 0},
      {0, 0, 0, 1, 1, 1},
      {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX},
  };
  static char buffer[ANGLES_EXPLAIN_SIZE];
  static char other[ANGLES_EXPLAIN_SIZE];
  const int32_t start[3] = {0, 0, 0};
  const int32_t end[3] = {3, 4, 0};
  size_t length = 0;
  size_t told = 0;
  size_t m;
  for (m = 0; m < sizeof moves / sizeof moves[0]; ++m) {
    int32_t ux = -1;
    int32_t uy = -1;
    char tail[40];
    size_t tail_length;
    CHECK(angles_explain(moves[m], moves[m] + 3, buffer, sizeof buffer, &length) == ANGLES_OK,
          (long long)m);
    CHECK(length == strlen(buffer) && length + 1 <= ANGLES_EXPLAIN_SIZE, (long long)m);
    CHECK(strncmp(buffer, "{\"kind\":\"move\",", 15) == 0 && buffer[length - 1] == '\n',
          (long long)m);
    CHECK(angles_compute(moves[m], moves[m] + 3, &ux, &uy) == ANGLES_OK, (long long)m);
    sprintf(tail, ",\"uX\":%ld,\"uY\":%ld}\n", (long)ux, (long)uy);
    tail_length = strlen(tail);
    CHECK(length > tail_length && strcmp(buffer + length - tail_length, tail) == 0, (long long)m);
    /* One byte short of the NUL: nothing written, the length told. */
    memset(other, 'Z', sizeof other);
    told = 0;
    CHECK(angles_explain(moves[m], moves[m] + 3, other, length, &told) == ANGLES_BUFFER_TOO_SMALL,
          (long long)m);
    CHECK(told == length && untouched(other, sizeof other), (long long)m);
    CHECK(angles_explain(moves[m], moves[m] + 3, other, length + 1, NULL) == ANGLES_OK,
          (long long)m);
    CHECK(strcmp(other, buffer) == 0, (long long)m);
  }
  CHECK(angles_explain(NULL, end, buffer, sizeof buffer, &length) == ANGLES_NULL_ARGUMENT, 0);
  CHECK(angles_explain(start, NULL, buffer, sizeof buffer, &length) == ANGLES_NULL_ARGUMENT, 0);
  CHECK(angles_explain(start, end, NULL, 5, &length) == ANGLES_NULL_ARGUMENT, 0);
  length = 0;
  CHECK(angles_explain(start, end, NULL, 0, &length) == ANGLES_BUFFER_TOO_SMALL, 0);
  CHECK(angles_explain(start, end, buffer, sizeof buffer, &told) == ANGLES_OK, 0);
  CHECK(length == told && length > 1000, (long long)length);
}

/* ---- --lines: what the program writes for each line of six texts ---- */
/* ---- --explain: what angles-batch --explain writes for each move ---- */

static int print_lines(int explain) {
  char text[4096];
#if defined(_WIN32)
  /* Raw bytes: the line's own CR LF, no translation. */
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  while (fgets(text, sizeof text, stdin) != NULL) {
    int32_t move[6];
    int fields = 0;
    int accepted = 1;
    char* field = strtok(text, " \r\n");
    if (field == NULL || field[0] == '#') continue;
    while (field != NULL && fields < 6) {
      accepted &= angles_parse_coordinate(field, strlen(field), &move[fields]) == ANGLES_OK;
      ++fields;
      field = strtok(NULL, " \r\n");
    }
    if (fields == 6 && accepted) {
      static char line[ANGLES_EXPLAIN_SIZE];
      size_t length = 0;
      const int status = explain ? angles_explain(move, move + 3, line, sizeof line, &length)
                                 : angles_result_line(move, move + 3, line, sizeof line, &length);
      if (status != ANGLES_OK) return 1;
      fwrite(line, 1, length, stdout);
    }
  }
  return fflush(stdout) == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "--lines") == 0) return print_lines(0);
  if (argc > 1 && strcmp(argv[1], "--explain") == 0) return print_lines(1);
  check_parse();
  check_null_arguments();
  check_result_line_sizes();
  check_explain();
  check_texts_and_version();
  make_moves();
  check_many();
  check_environment();
  check_threads();
  if (failures != 0) {
    fprintf(stderr, "%d checks failed\n", failures);
    return 1;
  }
  printf("C interface %s: all checks passed\n", angles_version());
  return 0;
}
