// The software model's one rounding exit.
//
// Every result of the model is rounded by roundSignificand, at one bit
// position under the rounding field, and every floating-point result leaves
// through roundToExtended, which chooses that position and places the rounded
// value in the format: the exact result (or one with a sticky bit standing in
// for the bits that do not matter) is rounded to the precision field's 24, 53
// or 64 bits, with the exponent kept in the full 15-bit range at every
// precision, as the x87 does. Below 2^-16382 the result is denormalised first
// and rounded at the same bit position, so gradual underflow loses bits from
// the bottom of the precision's bits. The arithmetic, its inline fast paths,
// the arctangent and FLDPI's constant leave through roundToExtended; the
// conversion to an integer calls roundSignificand at the integer's last bit.
// The rounding and precision fields come as a Mode (soft_state.h).
#ifndef ANGLES_SOFT_ROUNDING_H
#define ANGLES_SOFT_ROUNDING_H

#include <cstdint>

#include "src/angles/unit/soft/soft_operand.h"
#include "src/angles/unit/soft/soft_state.h"

namespace angles::soft::detail {

// The word of bits under the kept ones, as the exit takes it, by where the
// rest lies against half of the last kept place: only its top bit (the
// halfway bit) and whether the rest of it is zero count.
inline constexpr std::uint64_t kBelowHalf = 0x4000000000000000u;
inline constexpr std::uint64_t kHalfWay = 0x8000000000000000u;
inline constexpr std::uint64_t kAboveHalf = 0xC000000000000000u;

struct RoundedSignificand {
  std::uint64_t significand;  // the kept bits in place, the dropped ones clear
  bool carry;                 // the increment carried out of the top bit
  bool inexact;
};

// (significand + extra / 2^64) rounded at bit `dropped` of the significand
// (0 to 40) under `rounding`; `extra` need only be exact in its top bit and in
// whether the rest of it is zero. The bits below the kept ones become one
// 64-bit word `rest` whose top bit is the halfway bit: the dropped significand
// bits, then a sticky bit for extra (at most 40 bits are dropped, so the
// sticky bit never meets them). On a tie to nearest the even neighbour wins.
constexpr RoundedSignificand roundSignificand(bool negative, std::uint64_t significand,
                                              std::uint64_t extra, int dropped, unsigned rounding) {
  std::uint64_t kept = significand;
  std::uint64_t rest = extra;
  if (dropped != 0) {
    const auto d = static_cast<unsigned>(dropped);
    kept = significand >> d;
    rest = (significand << (64 - d)) | (extra != 0 ? 1u : 0u);
  }
  bool up = false;
  switch (rounding) {
    case kRoundNearestEven:
      // Bitwise, not short-circuit: whether to round up is a coin toss in
      // every result, and a branch on it is mispredicted half the time.
      up = ((rest > kHalfWay ? 1u : 0u) | ((rest == kHalfWay ? 1u : 0u) & (kept & 1u))) != 0;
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
  kept += up ? 1u : 0u;
  return {kept << dropped, carry, rest != 0};
}

// The two ends of the exponent range, out of line since no fast path meets
// them: a result below 2^-16382 (exponent below 1) and one whose rounded
// exponent reaches 0x7FFF. Their contracts are roundToExtended's.
Result roundTiny(bool negative, std::int32_t exponent, std::uint64_t significand,
                 std::uint64_t extra, Mode mode);
Result overflow(bool negative, Mode mode);

// The exact value (significand + extra / 2^64) * 2^(exponent - 16383 - 63),
// significand normalised, rounded under `mode`; `extra` need only be exact in
// its top bit and in whether the rest of it is zero. Tininess is judged after
// rounding (the value rounded with an unbounded exponent is below 2^-16382),
// and a tiny result raises underflow only when it is also inexact, as the
// x87 does with underflow masked. Overflow gives infinity or the largest
// value of the precision, by the rounding direction. Inline, so that a caller
// with a constant mode (the fast paths) gets its rounding folded.
inline Result roundToExtended(bool negative, std::int32_t exponent, std::uint64_t significand,
                              std::uint64_t extra, Mode mode) {
  if (exponent < 1) return roundTiny(negative, exponent, significand, extra, mode);
  RoundedSignificand r =
      roundSignificand(negative, significand, extra, mode.droppedBits, mode.rounding);
  if (r.carry) {
    r.significand = kIntegerBit;
    ++exponent;
  }
  if (exponent >= kMaxExponent) return overflow(negative, mode);
  return makeResult(pack(negative, exponent, r.significand), r.inexact ? kFlagInexact : 0u);
}

}  // namespace angles::soft::detail

#endif  // ANGLES_SOFT_ROUNDING_H
