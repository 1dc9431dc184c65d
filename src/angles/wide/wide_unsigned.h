// A minimal unsigned 128-bit integer: enough for the exact sum of two squares
// of 41-bit magnitudes (below 2^81), its integer square root and the whole-
// degree comparisons. The products are written with 32-bit limbs, so that they
// mean the same on 32-bit x86, where the compilers have no 128-bit integer
// type; where one exists it gives the same exact product in one instruction
// (the portable build forces the limbs).
#ifndef ANGLES_WIDE_UNSIGNED_H
#define ANGLES_WIDE_UNSIGNED_H

#include <cstdint>

#include "src/angles/wide/compiler_support.h"

namespace angles::wide {

struct UInt128 {
  std::uint64_t high;
  std::uint64_t low;
};

constexpr bool operator<(UInt128 a, UInt128 b) {
  return a.high != b.high ? a.high < b.high : a.low < b.low;
}
constexpr bool operator<=(UInt128 a, UInt128 b) { return !(b < a); }

constexpr UInt128 add(UInt128 a, UInt128 b) {
  const std::uint64_t low = a.low + b.low;
  return {a.high + b.high + (low < a.low ? 1u : 0u), low};
}

// The full 128-bit product: native where the compiler has the type, else
// schoolbook on 32-bit halves.
constexpr UInt128 multiply(std::uint64_t a, std::uint64_t b) {
#if ANGLES_HAVE_INT128
  const compiler::NativeUInt128 product = compiler::NativeUInt128{a} * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  const std::uint64_t aLow = a & 0xFFFFFFFFu;
  const std::uint64_t aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFFu;
  const std::uint64_t bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow;
  const std::uint64_t lowHigh = aLow * bHigh;
  const std::uint64_t highLow = aHigh * bLow;
  const std::uint64_t highHigh = aHigh * bHigh;
  // Middle column: at most three 32-bit quantities, cannot overflow 64 bits.
  const std::uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
  return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
          (middle << 32) | (lowLow & 0xFFFFFFFFu)};
#endif
}

// |value| as unsigned; well defined for INT64_MIN too.
constexpr std::uint64_t magnitude(std::int64_t value) {
  return value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

}  // namespace angles::wide

#endif  // ANGLES_WIDE_UNSIGNED_H
