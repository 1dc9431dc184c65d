// The 128/64 division of a 128-bit word (wide_unsigned.h) by a normalised
// 64-bit divisor, with its remainder: the software unit's quotients and the
// digit steps of its long division rest on it. With the compiler's 128-bit
// type its division does it (its runtime reaches the CPU's 128/64 divide where
// there is one); otherwise long division in base 2^32, which ANGLES_PORTABLE
// forces and which divideNormalizedPortable offers in every build, so that a
// test can hold the two paths against each other.
#ifndef ANGLES_WIDE_DIVISION_H
#define ANGLES_WIDE_DIVISION_H

#include <cstdint>

#include "src/angles/wide/compiler_support.h"
#include "src/angles/wide/wide_unsigned.h"

namespace angles::wide {

struct QuotientRemainder {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

// (high:low) / divisor for a normalised divisor (top bit set) and high below
// it, so that the quotient fits 64 bits; long division in base 2^32. Each of
// the two quotient digits is estimated from the top divisor digit (an
// estimate at most 2 too large, since the divisor is normalised) and lowered
// until the partial remainder is no longer negative.
constexpr QuotientRemainder divideNormalizedPortable(UInt128 dividend, std::uint64_t divisor) {
  constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
  const std::uint64_t divisorHigh = divisor >> 32;
  const std::uint64_t divisorLow = divisor & 0xFFFFFFFFu;
  const std::uint64_t low1 = dividend.low >> 32;
  const std::uint64_t low0 = dividend.low & 0xFFFFFFFFu;

  std::uint64_t digit1 = dividend.high / divisorHigh;
  std::uint64_t rest = dividend.high - digit1 * divisorHigh;
  while (digit1 >= kBase || digit1 * divisorLow > ((rest << 32) | low1)) {
    --digit1;
    rest += divisorHigh;
    if (rest >= kBase) break;
  }
  // The true partial remainder is below the divisor, so it fits 64 bits and
  // the wrapped arithmetic gives it exactly.
  const std::uint64_t partial = (dividend.high << 32) + low1 - digit1 * divisor;

  std::uint64_t digit0 = partial / divisorHigh;
  rest = partial - digit0 * divisorHigh;
  while (digit0 >= kBase || digit0 * divisorLow > ((rest << 32) | low0)) {
    --digit0;
    rest += divisorHigh;
    if (rest >= kBase) break;
  }
  const std::uint64_t remainder = (partial << 32) + low0 - digit0 * divisor;
  return {(digit1 << 32) + digit0, remainder};
}

// The same, by the compiler's 128-bit division where it has the type.
constexpr QuotientRemainder divideNormalized(UInt128 dividend, std::uint64_t divisor) {
#if ANGLES_HAVE_INT128
  using Native = compiler::NativeUInt128;
  const Native n = (static_cast<Native>(dividend.high) << 64) | dividend.low;
  const auto quotient = static_cast<std::uint64_t>(n / divisor);
  // The remainder is below the divisor, so its low word is all of it.
  return {quotient, dividend.low - quotient * divisor};
#else
  return divideNormalizedPortable(dividend, divisor);
#endif
}

}  // namespace angles::wide

#endif  // ANGLES_WIDE_DIVISION_H
