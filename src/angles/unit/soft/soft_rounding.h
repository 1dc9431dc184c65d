// The software model's view of an 80-bit operand and its one rounding exit.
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

#include "angles/extended_value_soft.h"
#include "src/angles/unit/soft/soft_state.h"
#include "src/angles/unit/soft/soft_wide.h"

namespace angles::soft::detail {

inline constexpr std::int32_t kBias = 16383;
inline constexpr std::int32_t kMaxExponent = 0x7FFF;
inline constexpr std::uint64_t kIntegerBit = 0x8000000000000000u;
inline constexpr std::uint64_t kQuietBit = 0x4000000000000000u;
// The x87's default NaN ("real indefinite"): negative, quiet, no payload.
inline constexpr Extended kDefaultNaN = Extended::fromBits(0xFFFF, 0xC000000000000000u);

enum class Kind {
  kZero,
  kFinite,  // normal, denormal or pseudo-denormal
  kInfinity,
  kQuietNaN,
  kSignalingNaN,
  kUnsupported,  // unnormal, pseudo-infinity, pseudo-NaN: invalid operands
};

// An operand as a sign and, for a finite one, value = significand *
// 2^(exponent - 16383 - 63) with the significand normalised (top bit set);
// a denormal's exponent may then lie below 1.
struct Operand {
  Kind kind;
  bool negative;
  bool denormal;  // exponent field 0 with a non-zero significand
  std::int32_t exponent;
  std::uint64_t significand;
};

constexpr Operand unpack(Extended x) {
  const bool negative = (x.signExponent() & 0x8000u) != 0;
  const std::int32_t field = x.signExponent() & 0x7FFF;
  const std::uint64_t m = x.significand();
  if (field == 0) {
    if (m == 0) return {Kind::kZero, negative, false, 0, 0};
    // A pseudo-denormal (integer bit set) means the same as exponent field 1.
    const int shift = leadingZeros(m);
    return {Kind::kFinite, negative, true, 1 - shift, m << shift};
  }
  if ((m & kIntegerBit) == 0) return {Kind::kUnsupported, negative, false, field, m};
  if (field == kMaxExponent) {
    if ((m << 1) == 0) return {Kind::kInfinity, negative, false, field, m};
    return {(m & kQuietBit) != 0 ? Kind::kQuietNaN : Kind::kSignalingNaN, negative, false, field,
            m};
  }
  return {Kind::kFinite, negative, false, field, m};
}

constexpr bool isNaN(const Operand& x) {
  return x.kind == Kind::kQuietNaN || x.kind == Kind::kSignalingNaN;
}

// A result and the kFlag* it raised, in 16 bytes so that it comes back in two
// registers rather than through memory.
struct Result {
  std::uint64_t significand;
  std::uint16_t signExponent;
  std::uint16_t flags;
  constexpr Extended value() const { return Extended::fromBits(signExponent, significand); }
};

constexpr Result makeResult(Extended value, unsigned flags) {
  return {value.significand(), value.signExponent(), static_cast<std::uint16_t>(flags)};
}

constexpr Result withFlags(Result r, unsigned flags) {
  r.flags = static_cast<std::uint16_t>(r.flags | flags);
  return r;
}

constexpr Extended packZero(bool negative) {
  return Extended::fromBits(negative ? 0x8000 : 0x0000, 0);
}
constexpr Extended packInfinity(bool negative) {
  return Extended::fromBits(negative ? 0xFFFF : 0x7FFF, kIntegerBit);
}

// A NaN operand's result: a signalling NaN is quietened (and is an invalid
// operation); of two NaNs a quiet one wins over a signalling one, otherwise
// the larger significand wins, and of two equal significands the positive
// one (the hardware's choice, whatever the operand order).
constexpr Result propagateNaN(Extended a, const Operand& oa, Extended b, const Operand& ob) {
  const unsigned flags =
      (oa.kind == Kind::kSignalingNaN || ob.kind == Kind::kSignalingNaN) ? kFlagInvalid : 0u;
  Extended chosen = isNaN(oa) ? a : b;
  if (isNaN(oa) && isNaN(ob)) {
    if (oa.kind != ob.kind) {
      chosen = oa.kind == Kind::kQuietNaN ? a : b;
    } else if (a.significand() != b.significand()) {
      chosen = a.significand() > b.significand() ? a : b;
    } else {
      chosen = oa.negative ? b : a;
    }
  }
  return {chosen.significand() | kQuietBit, chosen.signExponent(),
          static_cast<std::uint16_t>(flags)};
}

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
  constexpr std::uint64_t kHalf = 0x8000000000000000u;
  bool up = false;
  switch (rounding) {
    case kRoundNearestEven:
      // Bitwise, not short-circuit: whether to round up is a coin toss in
      // every result, and a branch on it is mispredicted half the time.
      up = ((rest > kHalf ? 1u : 0u) | ((rest == kHalf ? 1u : 0u) & (kept & 1u))) != 0;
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

constexpr Extended pack(bool negative, std::int32_t exponentField, std::uint64_t significand) {
  return Extended::fromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) |
                                                       static_cast<std::uint16_t>(exponentField)),
                            significand);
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
