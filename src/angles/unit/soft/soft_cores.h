// The integer cores of the model's arithmetic, one per operation, shared by
// the inline fast paths (soft_fast_paths.h) and the general operations
// (soft_arithmetic.cpp). Each takes finite non-zero operands (a square root's
// positive), the classes already settled, and gives the exact result in the
// form roundToExtended takes: the significand normalised and a word of lower
// bits exact in its top bit and in whether the rest of it is zero.
#ifndef ANGLES_SOFT_CORES_H
#define ANGLES_SOFT_CORES_H

#include <cstdint>

#include "src/angles/unit/soft/soft_operand.h"
#include "src/angles/unit/soft/soft_rounding.h"
#include "src/angles/unit/soft/soft_state.h"
#include "src/angles/wide/integer_root.h"
#include "src/angles/wide/wide_division.h"
#include "src/angles/wide/wide_unsigned.h"

namespace angles::soft::detail {

// (significand + extra / 2^64) * 2^(exponent - 16383 - 63), before rounding.
struct Exact {
  bool negative;
  std::int32_t exponent;
  std::uint64_t significand;  // normalised; zero only for an exact zero sum
  std::uint64_t extra;
};

inline Result roundExact(const Exact& x, Mode mode) {
  return roundToExtended(x.negative, x.exponent, x.significand, x.extra, mode);
}

// |a| > |b|, both finite and non-zero.
constexpr bool magnitudeAbove(const Operand& a, const Operand& b) {
  return a.exponent != b.exponent ? a.exponent > b.exponent : a.significand > b.significand;
}

// a + b, exact before the one rounding: the smaller operand's bits beyond the
// 128-bit window only matter through the sticky bit, since at most one leading
// bit is lost when the exponents differ by two or more.
constexpr Exact addFinite(const Operand& a, const Operand& b) {
  const bool aAbove = magnitudeAbove(a, b);
  const Operand& big = aAbove ? a : b;
  const Operand& small = aAbove ? b : a;
  const wide::UInt128 aligned =
      wide::shiftRightJam({small.significand, 0}, big.exponent - small.exponent);
  if (a.negative == b.negative) {
    const std::uint64_t sum = big.significand + aligned.high;
    if (sum >= big.significand) return {big.negative, big.exponent, sum, aligned.low};
    // Carry out of the top: one place right, the lost bit kept sticky.
    const std::uint64_t extra = (aligned.low >> 1) | (aligned.low & 1u) | (sum << 63);
    return {big.negative, big.exponent + 1, (sum >> 1) | kIntegerBit, extra};
  }
  if (a.exponent == b.exponent && a.significand == b.significand) {
    return {false, 0, 0, 0};  // exact zero: its sign is the rounding's (roundSum)
  }
  const wide::UInt128 difference = wide::subtract({big.significand, 0}, aligned);
  const int shift = wide::leadingZeros(difference);
  const wide::UInt128 normalized = wide::shiftLeft(difference, shift);
  return {big.negative, big.exponent - shift, normalized.high, normalized.low};
}

// A sum's rounding: an exact zero difference is +0, or -0 when rounding down.
inline Result roundSum(const Exact& sum, Mode mode) {
  if (sum.significand == 0) return makeResult(packZero(mode.rounding == kRoundDown), 0);
  return roundExact(sum, mode);
}

// The exact product of two normalised significands lies in [2^126, 2^128);
// below 2^127 it moves one place left. The choice is made by arithmetic, not
// a branch: either happens about as often, in no order a predictor learns.
constexpr Exact multiplyFinite(const Operand& a, const Operand& b) {
  const wide::UInt128 product = wide::multiply(a.significand, b.significand);
  const bool negative = a.negative != b.negative;
  const std::uint64_t top = product.high >> 63;
  const std::uint64_t shift = top ^ 1u;
  const std::uint64_t high = (product.high << shift) | ((product.low >> 63) & shift);
  const std::int32_t exponent = a.exponent + b.exponent - kBias + static_cast<std::int32_t>(top);
  return {negative, exponent, high, product.low << shift};
}

// q = floor(a 2^63 / b) or floor(a 2^64 / b), whichever lies in [2^63, 2^64);
// the remainder places the rest of the quotient against one half. The word
// under the kept bits is a sum of three quarters, one for a non-zero
// remainder, one for reaching half the divisor and one for passing it
// (2 r vs b, written r vs b - r so that nothing overflows), chosen without a
// branch, as is the dividend's shift.
constexpr Exact divideFinite(const Operand& a, const Operand& b) {
  const std::uint64_t shifted = a.significand >= b.significand ? 1u : 0u;
  const wide::UInt128 dividend{a.significand >> shifted, (a.significand << 63) & (0u - shifted)};
  const wide::QuotientRemainder q = wide::divideNormalized(dividend, b.significand);
  const std::uint64_t toHalf = b.significand - q.remainder;
  const std::uint64_t extra = (q.remainder != 0 ? kBelowHalf : 0u) +
                              (q.remainder >= toHalf ? kBelowHalf : 0u) +
                              (q.remainder > toHalf ? kBelowHalf : 0u);
  const std::int32_t exponent =
      a.exponent - b.exponent + kBias - 1 + static_cast<std::int32_t>(shifted);
  return {a.negative != b.negative, exponent, q.quotient, extra};
}

// x = m 2^(E - 63) with E = exponent - 16383; for even E the root of m 2^63
// is the significand of sqrt(x) at 2^(E/2), for odd E that of m 2^64 at
// 2^((E-1)/2). Either square is at least 2^126, so the root's top bit is set,
// and it is never halfway: r = N - q^2 above q means above q + 1/2.
constexpr Exact squareRootFinite(const Operand& x) {
  const std::int32_t unbiased = x.exponent - kBias;
  const std::uint64_t even = (static_cast<std::uint32_t>(unbiased) & 1u) ^ 1u;
  const wide::UInt128 square{x.significand >> even, (x.significand << 63) & (0u - even)};
  const integer::RootRemainder root = integer::squareRootWithRemainder(square);
  const bool aboveHalf = root.remainder.high != 0 || root.remainder.low > root.root;
  const bool exact = (root.remainder.high | root.remainder.low) == 0;
  const std::uint64_t extra = (exact ? 0u : kBelowHalf) + (aboveHalf ? kHalfWay : 0u);
  // E - 1 for odd E, E for even: an even number, halved exactly.
  const std::int32_t exponent = (unbiased - 1 + static_cast<std::int32_t>(even)) / 2 + kBias;
  return {false, exponent, root.root, extra};
}

}  // namespace angles::soft::detail

#endif  // ANGLES_SOFT_CORES_H
