// Integer building blocks of the software model of the extended unit: 128-bit
// words as two 64-bit halves, shifts that keep a sticky bit, the 64x64->128
// product, the 128/64 quotient and the integer square root of a 128-bit
// word. All of it is exact integer work, the same on every CPU. The whole
// model (its arithmetic and its arctangent) is built on this one header.
//
// The compiler's 128-bit type, where angles/compiler_support.h offers it, is
// a fast path for the product only; the 32-bit-limb path is what the 32-bit
// builds and every compiler without the type get, and what ANGLES_PORTABLE
// forces.
#ifndef ANGLES_SOFT_WIDE_H
#define ANGLES_SOFT_WIDE_H

#include <cstdint>

#include "angles/compiler_support.h"
#include "angles/integer_root.h"
#include "angles/wide_unsigned.h"

namespace angles::soft::detail {

using wide::UInt128;

// Leading zero bits of a non-zero word.
constexpr int leadingZeros(std::uint64_t x) { return compiler::leadingZeros(x); }

constexpr UInt128 fullProduct(std::uint64_t a, std::uint64_t b) {
#if ANGLES_HAVE_INT128
  using Native = compiler::NativeUInt128;
  const Native product = static_cast<Native>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  return wide::multiply(a, b);
#endif
}

constexpr UInt128 subtract(UInt128 a, UInt128 b) {
  return {a.high - b.high - (a.low < b.low ? 1u : 0u), a.low - b.low};
}

// (high:low) >> count, any bit shifted out ORed into the lowest bit, so that
// what lies below the kept bits is still known to be zero or not zero. A
// count of 0..63 (nearly every aligned sum) takes no branch: the
// shifts by 64 - count are made in two steps, so that a count of 0 shifts the
// words out entirely instead of by 64 bits (undefined).
constexpr UInt128 shiftRightJam(UInt128 x, std::int32_t count) {
  if (count < 0) return x;
  if (count < 64) {
    const auto c = static_cast<unsigned>(count);
    const std::uint64_t lost = (x.low << 1) << (63 - c);
    return {x.high >> c, ((x.high << 1) << (63 - c)) | (x.low >> c) | (lost != 0 ? 1u : 0u)};
  }
  if (count == 64) return {0, x.high | (x.low != 0 ? 1u : 0u)};
  if (count < 128) {
    const auto c = static_cast<unsigned>(count - 64);
    const std::uint64_t lost = (x.high << (64 - c)) | x.low;
    return {0, (x.high >> c) | (lost != 0 ? 1u : 0u)};
  }
  return {0, (x.high | x.low) != 0 ? 1u : 0u};
}

// x << count for 0 <= count < 128; the bits shifted out must be zero. A count
// below 64 takes no branch (the two-step shift, as in shiftRightJam).
constexpr UInt128 shiftLeft(UInt128 x, int count) {
  if (count < 64) {
    const auto c = static_cast<unsigned>(count);
    return {(x.high << c) | ((x.low >> 1) >> (63 - c)), x.low << c};
  }
  return {x.low << static_cast<unsigned>(count - 64), 0};
}

constexpr int leadingZeros(UInt128 x) {
  return x.high != 0 ? leadingZeros(x.high) : 64 + leadingZeros(x.low);
}

struct QuotientRemainder {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

// (high:low) / divisor for a normalised divisor (top bit set) and high below
// it, so that the quotient fits 64 bits. With the compiler's 128-bit type its
// division does it (its runtime reaches the CPU's 128/64 divide where there
// is one). Otherwise long division in base 2^32: each of the two quotient
// digits is estimated from the top divisor digit (an estimate at most 2 too
// large, since the divisor is normalised) and lowered until the partial
// remainder is no longer negative.
constexpr QuotientRemainder divideNormalized(UInt128 dividend, std::uint64_t divisor) {
#if ANGLES_HAVE_INT128
  using Native = compiler::NativeUInt128;
  const Native n = (static_cast<Native>(dividend.high) << 64) | dividend.low;
  const auto quotient = static_cast<std::uint64_t>(n / divisor);
  // The remainder is below the divisor, so its low word is all of it.
  return {quotient, dividend.low - quotient * divisor};
#else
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
#endif
}

struct RootRemainder {
  std::uint64_t root;  // floor(sqrt(x))
  UInt128 remainder;   // x - root^2, at most 2 root
};

// floor(sqrt(x)) for x >= 2^126 (so the root has its top bit set), as one
// step of the schoolbook root in base 2^32: with s = floor(sqrt(high word))
// >= 2^31 (integer_root.h) and R = x - s^2 2^64, the root is s 2^32 + t where
// t (2 s 2^32 + t) = R, so floor(R / (s 2^33)) is at least floor(t) and at
// most about one above it; the estimate is lowered until its square is at
// most x.
constexpr RootRemainder squareRootFloor128(UInt128 x) {
  const std::uint64_t s = integer::squareRootFloor(x.high);
  const std::uint64_t r = x.high - s * s;  // at most 2s < 2^33
  const std::uint64_t estimate = ((r << 31) | (x.low >> 33)) / s;
  std::uint64_t root = (s << 32) + estimate;
  if (root < (s << 32)) root = ~std::uint64_t{0};  // the sum wrapped: the root is below 2^64
  // The first step down is taken without a branch (it is needed about as
  // often as not); the loop makes the root exact whatever the estimate was.
  UInt128 square = fullProduct(root, root);
  const UInt128 lower = fullProduct(root - 1, root - 1);
  const bool over = x < square;
  root -= over ? 1u : 0u;
  square = over ? lower : square;
  while (x < square) {
    --root;
    square = fullProduct(root, root);
  }
  return {root, subtract(x, square)};
}

}  // namespace angles::soft::detail

#endif  // ANGLES_SOFT_WIDE_H
