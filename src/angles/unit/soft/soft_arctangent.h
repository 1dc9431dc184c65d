// The arctangent of the software model of the extended unit: atan(y) of an
// 80-bit value, correctly rounded to a 64-bit significand, in integer
// arithmetic only (no host floating point, so it means the same on every CPU).
//
// Operand classes, as the x87's FPATAN of y over +1 treats them:
//   +-0                   exact, sign kept, no flag
//   denormal, pseudo-denormal (exponent 0, integer bit set)
//                         denormal-operand flag; the result is y or its
//                         neighbour towards zero (atan y lies just inside y),
//                         with underflow when that result is below 2^-16382
//                         (tininess after rounding, as the hardware reports it)
//   normal                correctly rounded; inexact (atan y is irrational for
//                         every rational y != 0, so no result is exact)
//   +-infinity            +-pi/2 rounded, inexact
//   quiet NaN             returned as it is
//   signalling NaN        invalid, returned quieted (bit 62 set)
//   unnormal, pseudo-infinity, pseudo-NaN (integer bit clear, exponent not 0)
//                         invalid, the default NaN (sign 1, 0x7FFF, 0xC000...)
#ifndef ANGLES_SOFT_ARCTANGENT_H
#define ANGLES_SOFT_ARCTANGENT_H

#include <cstdint>

namespace angles::soft {

// x87 status-word flag bits, as the unit reports them.
inline constexpr unsigned kFlagInvalid = 0x01, kFlagDenormal = 0x02, kFlagZeroDivide = 0x04,
                          kFlagOverflow = 0x08, kFlagUnderflow = 0x10, kFlagInexact = 0x20;

struct ArctangentResult {
  std::uint16_t signExponent;  // sign in bit 15, biased exponent (bias 16383)
  std::uint64_t significand;   // explicit integer bit
  unsigned flags;              // kFlag* raised by the operation
};

// atan(y) of the 80-bit value y (fields as above), correctly rounded to a 64-bit significand
// under `rounding`, the x87 rounding-control field: 0 to nearest even, 1 down, 2 up, 3 toward zero.
// The precision-control field does not apply (the unit's transcendental results are always 64
// bits). Denormal results underflow gradually in the 15-bit exponent range.
ArctangentResult arcTangentBits(std::uint16_t signExponent, std::uint64_t significand,
                                unsigned rounding);

// For tests: which evaluation decided a result, and the accurate evaluation
// on its own (which the rounding test of the fast one rarely calls for, so a
// test must reach it directly).
namespace detail {

enum class ArctangentPath {
  kSpecial,    // zero, infinity, NaN, invalid encoding
  kTiny,       // |y| < 2^-33 or denormal: y or its neighbour
  kFast,       // ~128-bit evaluation, decided by its rounding test
  kAccurate,   // ~256-bit evaluation, decided by its rounding test
  kUndecided,  // neither test decided; the accurate evaluation's rounding is returned
};

ArctangentPath arcTangentPath(std::uint16_t signExponent, std::uint64_t significand,
                              unsigned rounding);

// arcTangentBits with the fast evaluation skipped.
ArctangentResult arcTangentBitsAccurate(std::uint16_t signExponent, std::uint64_t significand,
                                        unsigned rounding);

}  // namespace detail

}  // namespace angles::soft

#endif  // ANGLES_SOFT_ARCTANGENT_H
