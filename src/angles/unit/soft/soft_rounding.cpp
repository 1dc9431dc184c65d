// The one rounding exit of the software model (see soft_rounding.h).
#include "angles/unit/soft/soft_rounding.h"

namespace angles::soft::detail {

namespace {

struct Rounding64 {
  std::uint64_t significand;  // the kept bits in place, the dropped ones clear
  bool carry;                 // the increment carried out of the top bit
  bool inexact;
};

// Rounds (significand + extra / 2^64) at bit `dropped` of the significand.
// The bits below the kept ones become one 64-bit word `rest` whose top bit is
// the halfway bit: the dropped significand bits, then a sticky bit for extra
// (at most 40 bits are dropped, so the sticky bit never meets them).
constexpr Rounding64 roundAt(bool negative, std::uint64_t significand, std::uint64_t extra,
                             int dropped, unsigned rounding) {
  std::uint64_t kept = significand;
  std::uint64_t rest = extra;
  if (dropped != 0) {
    const auto d = static_cast<unsigned>(dropped);
    kept = significand >> d;
    rest = (significand << (64 - d)) | (extra != 0 ? 1u : 0u);
  }
  constexpr std::uint64_t kHalf = 0x8000000000000000u;
  bool up = false;
  switch (rounding) {
    case kRoundNearestEven:
      up = rest > kHalf || (rest == kHalf && (kept & 1) != 0);
      break;
    case kRoundDown:
      up = negative && rest != 0;
      break;
    case kRoundUp:
      up = !negative && rest != 0;
      break;
    default:
      break;
  }
  const std::uint64_t keptMax = ~std::uint64_t{0} >> dropped;
  const bool carry = up && kept == keptMax;
  if (up) ++kept;
  return {kept << dropped, carry, rest != 0};
}

constexpr Extended pack(bool negative, std::int32_t exponentField, std::uint64_t significand) {
  return Extended::fromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) |
                                                       static_cast<std::uint16_t>(exponentField)),
                            significand);
}

}  // namespace

Result roundToExtended(bool negative, std::int32_t exponent, std::uint64_t significand,
                       std::uint64_t extra, Mode mode) {
  if (exponent < 1) {
    // Tiny unless the value lies in [2^-16383, 2^-16382) and rounds up to
    // 2^-16382 at the precision's bit.
    const bool tiny = exponent < 0 ||
                      !roundAt(negative, significand, extra, mode.droppedBits, mode.rounding).carry;
    const UInt128 shifted = shiftRightJam({significand, extra}, 1 - exponent);
    const Rounding64 r =
        roundAt(negative, shifted.high, shifted.low, mode.droppedBits, mode.rounding);
    // A result rounded up to 2^-16382 has its integer bit set: exponent field 1.
    const std::int32_t field = (r.significand & kIntegerBit) != 0 ? 1 : 0;
    unsigned flags = 0;
    if (r.inexact) flags = kFlagInexact | (tiny ? kFlagUnderflow : 0u);
    return makeResult(pack(negative, field, r.significand), flags);
  }
  Rounding64 r = roundAt(negative, significand, extra, mode.droppedBits, mode.rounding);
  if (r.carry) {
    r.significand = kIntegerBit;
    ++exponent;
  }
  if (exponent >= kMaxExponent) {
    // Overflow: infinity, or the largest value of the precision when the
    // rounding direction points back toward zero.
    const bool toInfinity = mode.rounding == kRoundNearestEven ||
                            (mode.rounding == kRoundDown && negative) ||
                            (mode.rounding == kRoundUp && !negative);
    const Extended value =
        toInfinity ? pack(negative, kMaxExponent, kIntegerBit)
                   : pack(negative, kMaxExponent - 1, ~std::uint64_t{0} << mode.droppedBits);
    return makeResult(value, kFlagOverflow | kFlagInexact);
  }
  return makeResult(pack(negative, exponent, r.significand), r.inexact ? kFlagInexact : 0u);
}

}  // namespace angles::soft::detail
