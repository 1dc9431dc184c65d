// The unsigned 128-bit word as two 64-bit halves, for everything in the tree
// that needs more than 64 bits: the exact sum of two squares of 41-bit
// magnitudes (below 2^81) and its root, the whole-degree comparisons, and the
// software unit's significands with the bits below them. Its comparisons,
// sum and difference, the full 64x64 product, the leading zeros and the
// shifts, each exact.
//
// The product is written with 32-bit limbs, so that it means the same on
// 32-bit x86, where the compilers have no 128-bit integer type; where one
// exists it gives the same exact product in one instruction. ANGLES_PORTABLE
// forces the limbs, and multiplyPortable is always there, so that a test
// can hold the two paths against each other in every build.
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

// Modulo 2^128, as the callers' bounds make exact. The native type, where
// there is one, makes the carry an add-with-carry: written on the halves, the
// compilers may branch on the carry instead (a coin toss for the plane
// lengths' random sums, whose high word they test next).
constexpr UInt128 add(UInt128 a, UInt128 b) {
#if ANGLES_HAVE_INT128
  using Native = compiler::NativeUInt128;
  const Native sum = ((Native{a.high} << 64) | a.low) + ((Native{b.high} << 64) | b.low);
  return {static_cast<std::uint64_t>(sum >> 64), static_cast<std::uint64_t>(sum)};
#else
  const std::uint64_t low = a.low + b.low;
  return {a.high + b.high + (low < a.low ? 1u : 0u), low};
#endif
}

constexpr UInt128 subtract(UInt128 a, UInt128 b) {
#if ANGLES_HAVE_INT128
  using Native = compiler::NativeUInt128;
  const Native difference = ((Native{a.high} << 64) | a.low) - ((Native{b.high} << 64) | b.low);
  return {static_cast<std::uint64_t>(difference >> 64), static_cast<std::uint64_t>(difference)};
#else
  return {a.high - b.high - (a.low < b.low ? 1u : 0u), a.low - b.low};
#endif
}

// The full product, schoolbook on 32-bit halves.
constexpr UInt128 multiplyPortable(std::uint64_t a, std::uint64_t b) {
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
}

// The full product: native where the compiler has the type and the target
// multiplies that wide (compiler_support.h).
constexpr UInt128 multiply(std::uint64_t a, std::uint64_t b) {
#if ANGLES_HAVE_NATIVE_WIDE_PRODUCT
  const compiler::NativeUInt128 product = compiler::NativeUInt128{a} * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  return multiplyPortable(a, b);
#endif
}

// |value| as unsigned; well defined for INT64_MIN too.
constexpr std::uint64_t magnitude(std::int64_t value) {
  return value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// Leading zero bits of a non-zero word.
constexpr int leadingZeros(UInt128 x) {
  return x.high != 0 ? compiler::leadingZeros(x.high) : 64 + compiler::leadingZeros(x.low);
}

// x << count for 0 <= count < 128; the bits shifted out must be zero. A count
// below 64 takes no branch: the shift by 64 - count is made in two steps, so
// that a count of 0 shifts the low word out entirely instead of by 64 bits
// (undefined).
constexpr UInt128 shiftLeft(UInt128 x, int count) {
  if (count < 64) {
    const auto c = static_cast<unsigned>(count);
    return {(x.high << c) | ((x.low >> 1) >> (63 - c)), x.low << c};
  }
  return {x.low << static_cast<unsigned>(count - 64), 0};
}

// x >> count (none for a negative count), any bit shifted out ORed into the
// lowest bit: what lies below the kept bits is still known to be zero or not
// zero, which is all a rounding needs of it. A count of 0..63 (nearly every
// aligned sum of the software unit) takes no branch, by the same two-step
// shifts as shiftLeft.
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

}  // namespace angles::wide

#endif  // ANGLES_WIDE_UNSIGNED_H
