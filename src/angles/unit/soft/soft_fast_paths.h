// Inline fast paths of the software model (extended_unit_soft.h) for the
// common case: normal operands under 64-bit precision and round to nearest,
// with a normal result. Each one gives exactly what the general operation in
// soft_arithmetic.cpp gives there (the only flag such a case can raise is
// inexact), and declines (returns false, having changed nothing) everywhere
// else, so that the general operation decides. The differential test against
// the x87 covers both, since most of its cases under that word take these.
#ifndef ANGLES_SOFT_FAST_PATHS_H
#define ANGLES_SOFT_FAST_PATHS_H

#include <cstdint>

#include "angles/extended_value_soft.h"
#include "angles/unit/soft/soft_arctangent.h"
#include "angles/unit/soft/soft_wide.h"

namespace angles::soft::detail {

struct Environment {
  std::uint16_t control;  // the defined fields only: bits 0..5 and 8..12
  std::uint16_t status;   // the exception flags, bits 0..5
};

// The state after FNINIT: everything masked, 64 bits, round to nearest.
inline Environment& environment() {
  static thread_local Environment state{0x033F, 0};
  return state;
}

namespace fast {

constexpr std::uint64_t kTop = 0x8000000000000000u;

// Exponent field 1..0x7FFE and the integer bit set.
constexpr bool isNormal(Extended x) {
  const unsigned field = x.signExponent() & 0x7FFFu;
  return field - 1u < 0x7FFEu && (x.significand() & kTop) != 0;
}

constexpr bool isNormalOrZero(Extended x) {
  return isNormal(x) || ((x.signExponent() & 0x7FFF) == 0 && x.significand() == 0);
}

constexpr std::int32_t field(Extended x) { return x.signExponent() & 0x7FFF; }
constexpr bool negative(Extended x) { return (x.signExponent() & 0x8000) != 0; }

// Precision field 11 and rounding field 00.
inline bool nearest64() { return (environment().control & 0x0F00u) == 0x0300u; }

// (significand + rest / 2^64) * 2^(exponentField - 16383 - 63), significand
// normalised, rounded to nearest even at 64 bits; declines a result outside
// the normal range. On success the inexact flag is raised as it applies.
inline bool roundNearest(bool isNegative, std::int32_t exponentField, std::uint64_t significand,
                         std::uint64_t rest, Extended& out) {
  const bool up = rest > kTop || (rest == kTop && (significand & 1u) != 0);
  if (up) {
    ++significand;
    if (significand == 0) {
      significand = kTop;
      ++exponentField;
    }
  }
  if (exponentField < 1 || exponentField > 0x7FFE) return false;
  out = Extended::fromBits(static_cast<std::uint16_t>((isNegative ? 0x8000 : 0) | exponentField),
                           significand);
  if (rest != 0) {
    Environment& state = environment();
    state.status = static_cast<std::uint16_t>(state.status | kFlagInexact);
  }
  return true;
}

// a + b, or a - b with negateB: operands whose exponents differ by less than
// 64, so that the aligned smaller one fits the 128-bit window exactly.
inline bool add(Extended a, Extended b, bool negateB, Extended& out) {
  if (!isNormal(a) || !isNormal(b) || !nearest64()) return false;
  const bool negativeA = negative(a);
  const bool negativeB = negative(b) != negateB;
  std::int32_t fieldA = field(a);
  std::int32_t fieldB = field(b);
  std::uint64_t big = a.significand();
  std::uint64_t small = b.significand();
  bool resultNegative = negativeA;
  if (fieldA < fieldB || (fieldA == fieldB && big < small)) {
    const std::int32_t f = fieldA;
    fieldA = fieldB;
    fieldB = f;
    const std::uint64_t s = big;
    big = small;
    small = s;
    resultNegative = negativeB;
  }
  const std::int32_t difference = fieldA - fieldB;
  if (difference >= 64) return false;
  const auto d = static_cast<unsigned>(difference);
  const std::uint64_t alignedHigh = small >> d;
  const std::uint64_t alignedLow = d == 0 ? 0 : small << (64 - d);
  if (negativeA == negativeB) {
    const std::uint64_t sum = big + alignedHigh;
    if (sum >= big) return roundNearest(resultNegative, fieldA, sum, alignedLow, out);
    // Carry out of the top: one place right, the lost bit kept sticky.
    const std::uint64_t rest = (alignedLow >> 1) | (alignedLow & 1u) | (sum << 63);
    return roundNearest(resultNegative, fieldA + 1, (sum >> 1) | kTop, rest, out);
  }
  const UInt128 difference128 = subtract({big, 0}, {alignedHigh, alignedLow});
  if (difference128.high == 0) {
    if (difference128.low != 0) return false;
    out = Extended::fromBits(0, 0);  // an exact zero difference is +0 to nearest
    return true;
  }
  const int shift = leadingZeros(difference128.high);
  const UInt128 normalized = shiftLeft(difference128, shift);
  return roundNearest(resultNegative, fieldA - shift, normalized.high, normalized.low, out);
}

inline bool multiply(Extended a, Extended b, Extended& out) {
  if (!isNormal(a) || !isNormal(b) || !nearest64()) return false;
  const UInt128 product = fullProduct(a.significand(), b.significand());
  const bool resultNegative = negative(a) != negative(b);
  const std::int32_t exponentField = field(a) + field(b) - 16383;
  if ((product.high & kTop) != 0) {
    return roundNearest(resultNegative, exponentField + 1, product.high, product.low, out);
  }
  const UInt128 normalized = shiftLeft(product, 1);
  return roundNearest(resultNegative, exponentField, normalized.high, normalized.low, out);
}

// The word below the kept bits for a remainder r of a divisor or root test:
// zero, below, at or above half (only its top bit and whether the rest is
// zero count).
constexpr std::uint64_t kBelowHalf = 0x4000000000000000u;
constexpr std::uint64_t kAboveHalf = 0xC000000000000000u;

inline bool divide(Extended a, Extended b, Extended& out) {
  if (!isNormal(a) || !isNormal(b) || !nearest64()) return false;
  const std::uint64_t ma = a.significand();
  const std::uint64_t mb = b.significand();
  const bool shifted = ma >= mb;
  const UInt128 dividend = shifted ? UInt128{ma >> 1, ma << 63} : UInt128{ma, 0};
  const QuotientRemainder q = divideNormalized(dividend, mb);
  const std::uint64_t toHalf = mb - q.remainder;
  const std::uint64_t rest = q.remainder == 0        ? 0
                             : q.remainder < toHalf  ? kBelowHalf
                             : q.remainder == toHalf ? kTop
                                                     : kAboveHalf;
  const std::int32_t exponentField = field(a) - field(b) + 16383 - (shifted ? 0 : 1);
  return roundNearest(negative(a) != negative(b), exponentField, q.quotient, rest, out);
}

inline bool squareRoot(Extended x, Extended& out) {
  if (!isNormal(x) || negative(x) || !nearest64()) return false;
  const std::uint64_t m = x.significand();
  const std::int32_t unbiased = field(x) - 16383;
  const bool odd = (unbiased & 1) != 0;
  const RootRemainder root = squareRootFloor128(odd ? UInt128{m, 0} : UInt128{m >> 1, m << 63});
  const bool aboveHalf = root.remainder.high != 0 || root.remainder.low > root.root;
  const std::uint64_t rest = (root.remainder.high | root.remainder.low) == 0 ? 0
                             : aboveHalf                                     ? kAboveHalf
                                                                             : kBelowHalf;
  const std::int32_t exponentField = (odd ? unbiased - 1 : unbiased) / 2 + 16383;
  return roundNearest(false, exponentField, root.root, rest, out);
}

// |x| against |bound| for normal operands or zeros: no flag can arise.
constexpr int compareMagnitudes(Extended x, Extended bound) {
  const std::uint16_t fx = x.signExponent() & 0x7FFF;
  const std::uint16_t fb = bound.signExponent() & 0x7FFF;
  if (fx != fb) return fx < fb ? -1 : 1;
  if (x.significand() != bound.significand()) return x.significand() < bound.significand() ? -1 : 1;
  return 0;
}

}  // namespace fast

}  // namespace angles::soft::detail

#endif  // ANGLES_SOFT_FAST_PATHS_H
