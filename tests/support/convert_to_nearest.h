// FISTP under the rounding field in force, on either unit, for the tests. The
// library converts to an integer only toward zero (convertTowardZero), with
// its own word; a conversion under the caller's rounding is how a test sees
// which rounding is in force (after the truncation gives the word back, or
// after a change of the word), and on the model it runs the integer rounding
// that convertTowardZero uses under every rounding field, so that the
// differential tests can hold it against the x87's FISTP.
#ifndef ANGLES_TESTS_CONVERT_TO_NEAREST_H
#define ANGLES_TESTS_CONVERT_TO_NEAREST_H

#include <cstdint>

#include "src/angles/unit/soft/extended_unit_soft.h"

#if (defined(__i386__) || defined(__x86_64__)) && defined(__GNUC__)
#include "angles/extended_value_x87.h"
#endif

namespace unitprobes {

// The model's conversion, as convertTowardZero calls it, under the word's
// rounding field instead of toward zero. NaN, infinity, an invalid encoding or
// a rounded value outside int64 is an invalid operation: the integer
// indefinite 0x8000000000000000 when masked, EInvalidOp raised in the caller
// when not.
inline std::int64_t convertToNearest(angles::soft::Extended x) {
  return angles::soft::detail::convert(x, angles::soft::detail::roundingInForce());
}

#if (defined(__i386__) || defined(__x86_64__)) && defined(__GNUC__)
// FISTP itself, one volatile asm statement like the unit's operations, so
// that it runs under the word in force where the test calls it.
inline std::int64_t convertToNearest(angles::x87::Extended x) {
  long double native = x.native();
  std::int64_t result;
  __asm__ __volatile__("fistpll %0" : "=m"(result) : "t"(native) : "st");
  return result;
}
#endif

}  // namespace unitprobes

#endif  // ANGLES_TESTS_CONVERT_TO_NEAREST_H
