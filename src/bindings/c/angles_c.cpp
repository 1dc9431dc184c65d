// The C interface: each function is the C++ library's, wrapped in its own
// FloatingPointScope (the caller's word and flags come back), with every
// failure turned into a status, since nothing may unwind into C.
#include "angles/angles.h"

#include <cstring>
#include <string_view>

#include "angles/app/coordinate.h"
#include "angles/app/explanation_json.h"
#include "angles/app/result_line.h"
#include "angles/direction_angles.h"
#include "angles/explain.h"
#include "angles/extended_math.h"
#include "angles/floating_point_scope.h"
#include "angles/many_moves.h"

namespace {

// An array parameter is only a pointer in C and C++, so callers check for null before this reads
// three elements.
angles::Point pointOf(const int32_t coordinates[3]) {
  return {coordinates[0], coordinates[1], coordinates[2]};
}

// With no default label, a compiler can warn when a new outcome has no case here; the last return
// answers a value outside the enumerators.
int statusOf(angles::app::ParseOutcome outcome) {
  switch (outcome) {
    case angles::app::ParseOutcome::accepted:
      return ANGLES_OK;
    case angles::app::ParseOutcome::tooLong:
      return ANGLES_TOO_LONG;
    case angles::app::ParseOutcome::noDigits:
      return ANGLES_NO_DIGITS;
    case angles::app::ParseOutcome::badDigit:
      return ANGLES_BAD_DIGIT;
    case angles::app::ParseOutcome::outOfRange:
      return ANGLES_OUT_OF_RANGE;
  }
  return ANGLES_BAD_DIGIT;
}

}  // namespace

extern "C" {

// The two results are stored only once the computation has succeeded, so after any other status
// the caller's variables hold what they held before.
int angles_compute(const int32_t start[3], const int32_t end[3], int32_t* ux, int32_t* uy) {
  if (start == nullptr || end == nullptr || ux == nullptr || uy == nullptr) {
    return ANGLES_NULL_ARGUMENT;
  }
  try {
    // Declared inside the try block, so it is destroyed on a normal return and also before the
    // handler runs when computeAngles throws.
    const angles::FloatingPointScope scope;
    const angles::Angles result = angles::computeAngles(pointOf(start), pointOf(end));
    *ux = result.uX;
    *uy = result.uY;
    return ANGLES_OK;
  } catch (const angles::Exception&) {
    return ANGLES_NUMERIC_FAILURE;
  }
}

int angles_compute_many(const int32_t* coordinates, size_t count, int32_t* angles_out,
                        size_t* done) {
  // Cleared before any check, so the early returns below leave a defined count of zero.
  if (done != nullptr) *done = 0;
  // Tested ahead of the arrays: an empty batch succeeds even when both pointers are null.
  if (count == 0) return ANGLES_OK;
  if (coordinates == nullptr || angles_out == nullptr) return ANGLES_NULL_ARGUMENT;
  // The engine opens its own scope, and says how far it got.
  const angles::ManyResult result = angles::computeMany(coordinates, count, angles_out);
  // Stored on failure as well, so the caller learns how far the batch got.
  if (done != nullptr) *done = result.count;
  return result.failed ? ANGLES_NUMERIC_FAILURE : ANGLES_OK;
}

// The length bounds the text, so no terminator is needed. A null text is accepted only with length
// 0 and is parsed as an empty string; value changes only when the parse is accepted.
int angles_parse_coordinate(const char* text, size_t length, int32_t* value) {
  if ((text == nullptr && length != 0) || value == nullptr) return ANGLES_NULL_ARGUMENT;
  // Parsing is integer work alone: no scope is needed.
  const angles::app::CoordinateParse parse =
      angles::app::parseCoordinate(std::string_view(text == nullptr ? "" : text, length));
  if (parse.accepted()) *value = parse.value;
  return statusOf(parse.outcome);
}

// The length excludes the terminator and is stored before the size check, so a call with a null
// buffer and size 0 asks for the room needed. A line of 60 bytes needs a size of 61; with 60 the
// status is buffer too small and the buffer is untouched.
int angles_result_line(const int32_t start[3], const int32_t end[3], char* buffer, size_t size,
                       size_t* length) {
  if (start == nullptr || end == nullptr || (buffer == nullptr && size != 0)) {
    return ANGLES_NULL_ARGUMENT;
  }
  int32_t ux = 0;
  int32_t uy = 0;
  // Going through the C function keeps the scope and the exception handling in one place; its
  // status is passed on, and length is then left unset.
  const int status = angles_compute(start, end, &ux, &uy);
  if (status != ANGLES_OK) return status;
  const angles::app::ResultLine line =
      angles::app::formatResultLine(pointOf(start), pointOf(end), ux, uy);
  if (length != nullptr) *length = line.size;
  if (size < line.size + 1) return ANGLES_BUFFER_TOO_SMALL;
  std::memcpy(buffer, line.bytes, line.size);
  buffer[line.size] = '\0';
  return ANGLES_OK;
}

int angles_explain(const int32_t start[3], const int32_t end[3], char* buffer, size_t size,
                   size_t* length) {
  static_assert(ANGLES_EXPLAIN_SIZE == angles::app::kExplanationJsonRoom,
                "the C room is the text layer's");
  if (start == nullptr || end == nullptr || (buffer == nullptr && size != 0)) {
    return ANGLES_NULL_ARGUMENT;
  }
  // The text is built here first, so the caller's buffer is written only when the whole of it and
  // its terminator fit.
  char text[angles::app::kExplanationJsonRoom];
  try {
    // explainMove opens its own scope.
    const angles::Explanation explanation = angles::explainMove(pointOf(start), pointOf(end));
    const char* textEnd = angles::app::appendExplanationJson(explanation, text);
    const auto size_needed = static_cast<size_t>(textEnd - text);
    if (length != nullptr) *length = size_needed;
    if (size < size_needed + 1) return ANGLES_BUFFER_TOO_SMALL;
    std::memcpy(buffer, text, size_needed);
    buffer[size_needed] = '\0';
    return ANGLES_OK;
  } catch (const angles::Exception&) {
    return ANGLES_NUMERIC_FAILURE;
  }
}

// The strings are literals that live as long as the program, so the caller must not free them. Any
// int gets an answer, never null.
const char* angles_status_text(int status) {
  switch (status) {
    case ANGLES_OK:
      return "ok";
    case ANGLES_NULL_ARGUMENT:
      return "a required pointer is null";
    case ANGLES_TOO_LONG:
      return "too long (256 bytes or more)";
    case ANGLES_NO_DIGITS:
      return "no digits";
    case ANGLES_BAD_DIGIT:
      return "not a digit of its base";
    case ANGLES_OUT_OF_RANGE:
      return "out of range";
    case ANGLES_BUFFER_TOO_SMALL:
      return "buffer too small";
    case ANGLES_NUMERIC_FAILURE:
      return "numeric failure in the extended unit";
    default:
      return "unknown status";
  }
}

const char* angles_version(void) { return ANGLES_VERSION; }

}  // extern "C"
