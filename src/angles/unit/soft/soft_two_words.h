// The two-word integers (Limbs<2>, soft_limbs.h) of the arctangent's fast
// evaluation, its 128-bit fixed point with 127 fraction bits, each operation
// written out rather than looped: the products that keep bits 127..254, one
// of them without the product of the low words, the shift of both words and
// the negation by a mask.
#ifndef ANGLES_SOFT_TWO_WORDS_H
#define ANGLES_SOFT_TWO_WORDS_H

#include <cstdint>

#include "src/angles/unit/soft/soft_limbs.h"
#include "src/angles/wide/compiler_support.h"
#include "src/angles/wide/wide_unsigned.h"

namespace angles::soft::detail {

// floor(a b / 2^127) for two words, a b < 2^255, written out: bits 127..254
// of the 256-bit product. (Inlined: it is most of the work of the
// arctangent's fast evaluation.)
ANGLES_ALWAYS_INLINE Limbs<2> multiplyShift127(const Limbs<2>& a, const Limbs<2>& b) {
  const wide::UInt128 ll = wide::multiply(a.w[0], b.w[0]);
  const wide::UInt128 lh = wide::multiply(a.w[0], b.w[1]);
  const wide::UInt128 hl = wide::multiply(a.w[1], b.w[0]);
  const wide::UInt128 hh = wide::multiply(a.w[1], b.w[1]);
  std::uint64_t w1 = ll.high + lh.low;
  std::uint64_t carry = w1 < lh.low ? 1 : 0;
  w1 += hl.low;
  carry += w1 < hl.low ? 1 : 0;
  std::uint64_t w2 = lh.high + carry;
  std::uint64_t carry2 = w2 < carry ? 1 : 0;
  w2 += hl.high;
  carry2 += w2 < hl.high ? 1 : 0;
  w2 += hh.low;
  carry2 += w2 < hh.low ? 1 : 0;
  const std::uint64_t w3 = hh.high + carry2;  // the product is below 2^256
  return {{(w1 >> 63) | (w2 << 1), (w2 >> 63) | (w3 << 1)}};
}

// floor(a b / 2^127) less at most 2 more units, for a b < 2^255: the product
// of the low words is left out (below 2^128, so at most 2 units of the
// result), which saves a quarter of the products.
ANGLES_ALWAYS_INLINE Limbs<2> multiplyShift127Lean(const Limbs<2>& a, const Limbs<2>& b) {
  const wide::UInt128 lh = wide::multiply(a.w[0], b.w[1]);
  const wide::UInt128 hl = wide::multiply(a.w[1], b.w[0]);
  const wide::UInt128 hh = wide::multiply(a.w[1], b.w[1]);
  const std::uint64_t w1 = lh.low + hl.low;
  const std::uint64_t carry = w1 < lh.low ? 1 : 0;
  std::uint64_t w2 = lh.high + carry;
  std::uint64_t carry2 = w2 < carry ? 1 : 0;
  w2 += hl.high;
  carry2 += w2 < hl.high ? 1 : 0;
  w2 += hh.low;
  carry2 += w2 < hh.low ? 1 : 0;
  const std::uint64_t w3 = hh.high + carry2;
  return {{(w1 >> 63) | (w2 << 1), (w2 >> 63) | (w3 << 1)}};
}

// floor(a / 2^shift), 0 < shift < 64.
ANGLES_ALWAYS_INLINE Limbs<2> shiftRightWords(const Limbs<2>& a, unsigned shift) {
  return {{(a.w[0] >> shift) | (a.w[1] << (64 - shift)), a.w[1] >> shift}};
}

// a or -a modulo 2^128, without a branch: the signs it serves are coin tosses.
ANGLES_ALWAYS_INLINE Limbs<2> negateIf(const Limbs<2>& a, bool negative) {
  const std::uint64_t mask = 0 - static_cast<std::uint64_t>(negative);
  // -a = ~a + 1: the one carries into the high word when the low word is 0.
  const std::uint64_t low = (a.w[0] ^ mask) - mask;
  const std::uint64_t carry = (a.w[0] == 0 ? 1u : 0u) & mask;
  return {{low, (a.w[1] ^ mask) + carry}};
}

}  // namespace angles::soft::detail

#endif  // ANGLES_SOFT_TWO_WORDS_H
