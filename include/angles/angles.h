/* The angles of moves between points of the integer grid, for C and for every
 * language that calls C (Python's and JavaScript's bindings sit on it).
 *
 * The digits are exactly those of the angles program and of the C++ library
 * (computeAngles, computeMany): coordinates scaled by 256, truncated integer
 * plane lengths, extended-precision arc cosines, truncation to whole degrees,
 * the fold and the two special cases.
 *
 * Every function sets up its own floating-point environment: it runs under the
 * program's control word (and its double arithmetic under round to nearest,
 * every exception masked) and gives the calling thread's environment back as
 * it was (on x86 the x87 control and status words and the MXCSR, every flag
 * included), so a caller needs no set-up call. Whatever the caller's rounding,
 * precision and masks, a function writes the same bytes and does not trap.
 * Every function may be called from any number of threads at once. No
 * function allocates, and none reads or writes outside the buffers it is
 * given.
 *
 * C99 and C++; fixed-width types only. */
#ifndef ANGLES_ANGLES_H
#define ANGLES_ANGLES_H

#include <stddef.h>
#include <stdint.h>

/* The version of this interface and of the library behind it:
 * ANGLES_VERSION ("major.minor.patch") and ANGLES_VERSION_MAJOR, _MINOR and
 * _PATCH, which the build writes from the project's version. */
#include "angles/angles_version.h"

/* What a function returns. ANGLES_OK is 0; every other value names why
 * nothing (or, for angles_compute_many, only a stated prefix) was written. */
#define ANGLES_OK 0
#define ANGLES_NULL_ARGUMENT 1    /* a pointer the call needs is null */
#define ANGLES_TOO_LONG 2         /* a coordinate text of 256 bytes or more */
#define ANGLES_NO_DIGITS 3        /* empty, blanks only, or a sign or prefix alone */
#define ANGLES_BAD_DIGIT 4        /* a byte that is not a digit of the base */
#define ANGLES_OUT_OF_RANGE 5     /* beyond the 32-bit limit of its base and sign */
#define ANGLES_BUFFER_TOO_SMALL 6 /* the caller's buffer cannot hold the result */
#define ANGLES_NUMERIC_FAILURE 7  /* the extended unit raised a failure */

/* Room for the longest result line: eight numbers of 11 characters, 23 of
 * fixed text with the CR LF, and a terminating NUL. */
#define ANGLES_RESULT_LINE_SIZE 112

/* Room for the longest line of angles_explain and its NUL. */
#define ANGLES_EXPLAIN_SIZE 2048

#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(ANGLES_C_BUILDING_DLL)
#define ANGLES_C_API __declspec(dllexport)
#elif defined(ANGLES_C_STATIC)
#define ANGLES_C_API
#else
#define ANGLES_C_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define ANGLES_C_API __attribute__((visibility("default")))
#else
#define ANGLES_C_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* uX and uY of the move from start = {x1, y1, z1} to end = {x2, y2, z2}. */
ANGLES_C_API int angles_compute(const int32_t start[3], const int32_t end[3], int32_t* ux,
                                int32_t* uy);

/* The angles of count moves, on the bulk engine: move i is
 * coordinates[6i .. 6i+5] = x1, y1, z1, x2, y2, z2, and its angles go to
 * angles_out[2i] = uX, angles_out[2i + 1] = uY. The arrays must not overlap.
 * On ANGLES_NUMERIC_FAILURE the moves before the failing one are written and
 * the rest are not; *done (when not null) is always set to the number of
 * moves written. */
ANGLES_C_API int angles_compute_many(const int32_t* coordinates, size_t count, int32_t* angles_out,
                                     size_t* done);

/* The value of one coordinate argument of the program: the length bytes from
 * text (no NUL needed; any bytes allowed). On a rejected text the status says
 * why and *value is not written. */
ANGLES_C_API int angles_parse_coordinate(const char* text, size_t length, int32_t* value);

/* The line the program prints for the move, CR LF included, then a NUL:
 * buffer needs length + 1 bytes, at most ANGLES_RESULT_LINE_SIZE. *length
 * (when not null) gets the line's length without the NUL. On
 * ANGLES_BUFFER_TOO_SMALL nothing is written to buffer and *length is the
 * length the line would have. */
ANGLES_C_API int angles_result_line(const int32_t start[3], const int32_t end[3], char* buffer,
                                    size_t size, size_t* length);

/* The explanation of the move: every value on the way to its angles (the
 * differences, the exact plane lengths, the 80-bit values of the ratio, the
 * arc cosine and the degrees with their decimals, the truncation, the
 * mirror, the fold and the special case), as one line of JSON ended by LF,
 * then a NUL: the line angles-batch --explain writes for it (docs/batch.md,
 * docs/explain.schema.json). buffer needs length + 1 bytes, at most
 * ANGLES_EXPLAIN_SIZE; the length protocol is angles_result_line's. */
ANGLES_C_API int angles_explain(const int32_t start[3], const int32_t end[3], char* buffer,
                                size_t size, size_t* length);

/* A status in words, in English, for error messages ("out of range", ...);
 * a static string, never null. */
ANGLES_C_API const char* angles_status_text(int status);

/* The library's version, "major.minor.patch", the same as ANGLES_VERSION of
 * the header it was built with; a static string. */
ANGLES_C_API const char* angles_version(void);

#ifdef __cplusplus
}
#endif

#endif /* ANGLES_ANGLES_H */
