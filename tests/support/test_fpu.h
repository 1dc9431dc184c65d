// Test helpers for the floating-point environment and 80-bit values. The
// program's code runs inside a FloatingPointScope, which gives the test process
// its previous word back, so that the test framework and the oracle (which
// may use the x87 for doubles on i686) never run with invalid operation, zero
// divide and overflow unmasked.
#ifndef ANGLES_TESTS_TEST_FPU_H
#define ANGLES_TESTS_TEST_FPU_H

#include <cinttypes>
#include <cstdio>
#include <ostream>
#include <string>

#include "angles/extended_math.h"
#include "angles/floating_point_scope.h"
#include "src/angles/unit/extended_unit.h"

namespace angles {

// gtest prints values of this type on failure: the 80 bits in hex.
inline std::string hexBits(Extended x) {
  char text[40];
  std::snprintf(text, sizeof text, "%04X:%016" PRIX64, static_cast<unsigned>(x.signExponent()),
                x.significand());
  return text;
}
inline void PrintTo(Extended x, std::ostream* os) { *os << hexBits(x); }

// Extended values from their fields, as the tables give them.
constexpr Extended bits(std::uint16_t signExponent, std::uint64_t significand) {
  return Extended::fromBits(signExponent, significand);
}

// The values the tests name, as their fields.
namespace values {
inline constexpr Extended kZero = bits(0x0000, 0);
inline constexpr Extended kOne = bits(0x3FFF, 0x8000000000000000u);
inline constexpr Extended kMinusOne = bits(0xBFFF, 0x8000000000000000u);
inline constexpr Extended kHalf = bits(0x3FFE, 0x8000000000000000u);
inline constexpr Extended kMinusHalf = bits(0xBFFE, 0x8000000000000000u);
inline constexpr Extended kHalfPi = bits(0x3FFF, 0xC90FDAA22168C235u);
inline constexpr Extended kMinusHalfPi = bits(0xBFFF, 0xC90FDAA22168C235u);
inline constexpr Extended kPi = bits(0x4000, 0xC90FDAA22168C235u);
inline constexpr Extended kDegreesPerRadian = bits(0x4004, 0xE52EE0D31E0FBDC3u);
inline constexpr Extended k90 = bits(0x4005, 0xB400000000000000u);
inline constexpr Extended k180 = bits(0x4006, 0xB400000000000000u);
inline constexpr Extended k7 = bits(0x4001, 0xE000000000000000u);
inline constexpr Extended kOnePlusUlp = bits(0x3FFF, 0x8000000000000001u);
inline constexpr Extended kMinusOnePlusUlp = bits(0xBFFF, 0x8000000000000001u);
}  // namespace values

}  // namespace angles

#endif  // ANGLES_TESTS_TEST_FPU_H
