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
 * of every kind; the caller's floating-point environment (x87 control and
 * status words, SSE MXCSR) given back by every function; eight threads at
 * once getting the same results. */
#if !defined(_WIN32)
#define _POSIX_C_SOURCE 200809L
#endif

#include <angles/angles.h>
#include <ctype.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#if !defined(_MSC_VER)
#include <pthread.h>
#define ANGLES_TEST_THREADS 1
#endif

#if (defined(__i386__) || defined(__x86_64__)) && defined(__GNUC__)
#define ANGLES_TEST_X86 1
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

#if defined(ANGLES_TEST_X86)
struct fp_state {
  uint16_t x87_control;
  uint16_t x87_status;
  uint32_t mxcsr;
};

static struct fp_state read_fp_state(void) {
  struct fp_state state;
  __asm__ __volatile__("fnstcw %0" : "=m"(state.x87_control));
  __asm__ __volatile__("fnstsw %0" : "=m"(state.x87_status));
  __asm__ __volatile__("stmxcsr %0" : "=m"(state.mxcsr));
  return state;
}

/* Loads a control word and exception flags into the x87 (through its
 * environment, so that no flag needs an operation to raise it) and a word
 * into the MXCSR. */
static void set_fp_state(uint16_t control, uint16_t flags, uint32_t mxcsr) {
  /* fnstenv's 28 bytes: control word, status word, ... each in 4 bytes. */
  uint32_t environment[7];
  __asm__ __volatile__("fnstenv %0" : "=m"(environment));
  environment[0] = (environment[0] & 0xFFFF0000U) | control;
  environment[1] = (environment[1] & 0xFFFF0000U & ~0x3FU) | flags;
  __asm__ __volatile__("fldenv %0" : : "m"(environment));
  __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr));
}

/* What a caller can tell: the whole control word, the six exception flags
 * and the stack top of the status word, and the whole MXCSR. */
static int same_fp_state(struct fp_state a, struct fp_state b) {
  const uint16_t seen = 0x3F | 0x3800;
  return a.x87_control == b.x87_control && (a.x87_status & seen) == (b.x87_status & seen) &&
         a.mxcsr == b.mxcsr;
}

static void report_fp_state(const char* what, struct fp_state before, struct fp_state after) {
  fprintf(stderr, "  %s: x87 control %04X -> %04X, status %04X -> %04X, MXCSR %08X -> %08X\n", what,
          before.x87_control, after.x87_control, before.x87_status, after.x87_status,
          (unsigned)before.mxcsr, (unsigned)after.mxcsr);
}

/* Each function, under a caller's environment, must give it back. */
static int environment_kept(uint16_t control, uint16_t flags, uint32_t mxcsr) {
  static int32_t out[2 * MANY_MOVES];
  const int32_t start[3] = {0, 0, 0};
  const int32_t end[3] = {1351, 0, 780};
  char line[ANGLES_RESULT_LINE_SIZE];
  int32_t ux = 0;
  int32_t uy = 0;
  int32_t value = 0;
  int call;
  int kept = 1;
  for (call = 0; call < 4; ++call) {
    struct fp_state before;
    struct fp_state after;
    int status = ANGLES_OK;
    set_fp_state(control, flags, mxcsr);
    before = read_fp_state();
    switch (call) {
      case 0:
        status = angles_compute(start, end, &ux, &uy);
        break;
      case 1:
        status = angles_compute_many(many_coordinates, MANY_MOVES, out, NULL);
        break;
      case 2:
        status = angles_result_line(start, end, line, sizeof line, NULL);
        break;
      default:
        status = angles_parse_coordinate("-$7FFFFFFF", 10, &value);
        break;
    }
    after = read_fp_state();
    /* The environment of the runtime and of this program, for what follows. */
    set_fp_state(0x037F, 0, 0x1F80);
    if (status != ANGLES_OK || !same_fp_state(before, after)) {
      report_fp_state(call == 0   ? "angles_compute"
                      : call == 1 ? "angles_compute_many"
                      : call == 2 ? "angles_result_line"
                                  : "angles_parse_coordinate",
                      before, after);
      kept = 0;
    }
  }
  return kept && ux == 0 && uy == 60;
}

static void check_environment(void) {
  /* x87: round toward zero, 24-bit precision, all masked; then with the
   * inexact and zero-divide flags already raised by the caller; then round
   * up in 53 bits with the overflow exception unmasked. MXCSR: toward zero,
   * flush to zero, all masked, with and without the inexact flag; then
   * round down with the invalid exception unmasked. */
  CHECK(environment_kept(0x0C7F, 0, 0xFF80), 0);
  CHECK(environment_kept(0x0C7F, 0x24, 0xFFA0), 0);
  CHECK(environment_kept(0x0A77, 0x20, 0x3F00), 0);
}
#else
static void check_environment(void) {}
#endif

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
