// Extended-precision angle functions and the floating-point environment they
// run under.
//
// Every value here is an 80-bit extended real: sign, 15-bit exponent biased by
// 16383, 64-bit significand with an explicit integer bit. Every arithmetic
// step rounds once, to a 64-bit significand, to nearest with ties to even, in
// the order given below. The order is part of the contract: an algebraically
// equal rearrangement rounds differently, and since whole degrees are obtained
// by truncation, one unit in the last place below an integer costs a degree.
//
// The functions compute under kControlWord, which belongs to the calling
// thread: they run inside a FloatingPointScope (floating_point_scope.h), or in
// a program that owns its thread and has called initFloatingPointControl() on
// it.
#ifndef ANGLES_EXTENDED_MATH_H
#define ANGLES_EXTENDED_MATH_H

#include <cstdint>

#include "angles/extended_failures.h"
#include "angles/extended_value.h"

namespace angles {

// The control word the whole run computes under (apart from the one
// conversion inside truncateToInteger):
//   bits 0..5   0b110010: invalid operation, zero divide and overflow unmasked;
//               denormal operand, underflow and inexact masked
//   bits 8..9   11: 64-bit significand (full extended, not 53-bit double)
//   bits 10..11 00: round to nearest, ties to even
//   bit 12      1: infinity control (no effect on the arithmetic)
inline constexpr std::uint16_t kControlWord = 0x1332;

// Clears pending exception flags (so that unmasking cannot fire a stale one)
// and loads kControlWord, for good: for a program that owns its thread. Code
// that shares its thread (a library caller) uses a FloatingPointScope, which
// gives the previous word back. The rest of the unit's state is left as it is.
void initFloatingPointControl();

// The control word in force, its defined fields only: the reserved bits 6, 7
// and 13..15 read as zero. (The x87 reports bit 6 as 1 whatever was loaded,
// so the raw word after loading 0x1332 reads 0x1372.)
std::uint16_t currentControlWord();

// Those defined fields: bits 0..5 and 8..12.
inline constexpr std::uint16_t kControlWordFields = 0x1F3F;

// Exact conversions, for callers that form ratios and for tests.
Extended toExtended(std::int64_t value);

// The angle in radians, in [-pi/2, +pi/2]. Throws einvalidargument unless
// |x| <= 1 (so 1 and -1 pass, 1 + 2^-63 does not).
//   |x| <  0.5:  atan(x / sqrt(1 - x*x))
//   |x| >= 0.5:  sign(x) * (pi/2 - atan(sqrt(1/(x*x) - 1)))
// The second form keeps the arctangent's argument bounded (at most sqrt 3)
// where the first form's divisor would vanish.
Extended arcSine(Extended x);

// pi/2 - arcSine(x), in [0, pi]: exactly 0 for 1, pi/2 for 0 and pi for -1.
Extended arcCosine(Extended x);

// x * round(180 / pi). The constant is the rounded quotient (significand
// 0xE52EE0D31E0FBDC3, exponent 2^5); multiplying by 180 first and dividing by
// pi afterwards is a different function (it differs in the last bit for 7).
Extended radiansToDegrees(Extended x);

// Rounds toward zero to a signed 64-bit integer, under a control word changed
// for this one conversion and restored afterwards. |x| must be below 2^63.
std::int64_t truncateToInteger(Extended x);

}  // namespace angles

#endif  // ANGLES_EXTENDED_MATH_H
