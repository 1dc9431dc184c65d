// The two ends of the exponent range of the one rounding exit (see
// soft_rounding.h).
#include "src/angles/unit/soft/soft_rounding.h"

#include "src/angles/wide/wide_unsigned.h"

namespace angles::soft::detail {

Result roundTiny(bool negative, std::int32_t exponent, std::uint64_t significand,
                 std::uint64_t extra, Mode mode) {
  // Tiny unless the value lies in [2^-16383, 2^-16382) and rounds up to
  // 2^-16382 at the precision's bit.
  const bool tiny =
      exponent < 0 ||
      !roundSignificand(negative, significand, extra, mode.droppedBits, mode.rounding).carry;
  const wide::UInt128 shifted = wide::shiftRightJam({significand, extra}, 1 - exponent);
  const RoundedSignificand r =
      roundSignificand(negative, shifted.high, shifted.low, mode.droppedBits, mode.rounding);
  // A result rounded up to 2^-16382 has its integer bit set: exponent field 1.
  const std::int32_t field = (r.significand & kIntegerBit) != 0 ? 1 : 0;
  unsigned flags = 0;
  if (r.inexact) flags = kFlagInexact | (tiny ? kFlagUnderflow : 0u);
  return makeResult(pack(negative, field, r.significand), flags);
}

Result overflow(bool negative, Mode mode) {
  // Infinity, or the largest value of the precision when the rounding
  // direction points back toward zero.
  const bool toInfinity = mode.rounding == kRoundNearestEven ||
                          (mode.rounding == kRoundDown && negative) ||
                          (mode.rounding == kRoundUp && !negative);
  const Extended value =
      toInfinity ? pack(negative, kMaxExponent, kIntegerBit)
                 : pack(negative, kMaxExponent - 1, ~std::uint64_t{0} << mode.droppedBits);
  return makeResult(value, kFlagOverflow | kFlagInexact);
}

}  // namespace angles::soft::detail
