// Long division of the arctangent's multi-word integers (soft_limbs.h): the
// exact quotient a 2^shift / d in N words, one two-word digit step at a time
// on the 128/64 division of src/angles/wide/, and the quotient of two 128-bit
// words to within 1.2 units from one reciprocal, which the fast evaluation
// takes instead.
#ifndef ANGLES_SOFT_LONG_DIVISION_H
#define ANGLES_SOFT_LONG_DIVISION_H

#include <cstdint>

#include "src/angles/unit/soft/soft_limbs.h"
#include "src/angles/unit/soft/soft_two_words.h"
#include "src/angles/wide/compiler_support.h"
#include "src/angles/wide/wide_division.h"
#include "src/angles/wide/wide_unsigned.h"

namespace angles::soft::detail {

// One step of long division by a two-word divisor (d1 d0), d1 >= 2^63:
// q = floor((r1 r0 u) / (d1 d0)) for (r1 r0) < (d1 d0); (r1 r0) becomes the
// remainder. The estimate from d1 alone is at most 2 too large (the divisor
// being normalised); the test against d0 is exact, so q comes out exact.
ANGLES_ALWAYS_INLINE std::uint64_t divideStep(std::uint64_t& r1, std::uint64_t& r0, std::uint64_t u,
                                              std::uint64_t d1, std::uint64_t d0) {
  if (r1 == 0 && (r0 < d1 || (r0 == d1 && u < d0))) {
    r1 = r0;
    r0 = u;
    return 0;
  }
  std::uint64_t q = 0;
  std::uint64_t rest = 0;  // (r1 r0) - q d1
  bool restWide = false;
  if (r1 >= d1) {  // r1 == d1: the estimate 2^64 - 1
    q = ~std::uint64_t{0};
    rest = r0 + d1;
    restWide = rest < r0;
  } else {
    const wide::QuotientRemainder estimate = wide::divideNormalized({r1, r0}, d1);
    q = estimate.quotient;
    rest = estimate.remainder;
  }
  for (int k = 0; k < 2 && !restWide; ++k) {
    const wide::UInt128 p = wide::multiply(q, d0);
    if (p.high < rest || (p.high == rest && p.low <= u)) break;
    --q;
    rest += d1;
    restWide = rest < d1;
  }
  // (rest u) - q d0, modulo 2^128: the true remainder is below the divisor.
  const wide::UInt128 p = wide::multiply(q, d0);
  r1 = rest - p.high - (u < p.low ? 1 : 0);
  r0 = u - p.low;
  return q;
}

// floor(a 2^shift / d) in N words, d != 0. The callers' bounds keep the
// quotient below 2^(64 N) and a 2^shift, with d normalised, inside N + 2 words.
template <int N>
Limbs<N> divideScaled(wide::UInt128 a, int shift, wide::UInt128 d) {
  const int zeros = wide::leadingZeros(d);
  const Limbs<2> normal = placeWide<2>(d, zeros);  // top bit set
  const Limbs<N + 2> u = placeWide<N + 2>(a, shift + zeros);
  Limbs<N> q{};
  std::uint64_t r1 = 0;
  std::uint64_t r0 = 0;
  for (int i = N + 1; i >= 0; --i) {
    const std::uint64_t digit = divideStep(r1, r0, u.w[i], normal.w[1], normal.w[0]);
    if (i < N) q.w[i] = digit;
  }
  return q;
}

// T = num 2^127 / den to within 1.2 units either way (not truncated), for
// num 2^8 <= den: with d = den and n = num shifted so that d has its top bit
// set (n < 2^120), and R = floor((2^128 - 1) / d1) = 2^64 + v the reciprocal
// of d's top word (one 128/64 division), R 2^-128 = (2^64 / d)(1 + e) with
// |e| <= 2^-62 (R is 1 unit below (2^128 - 1) / d1 at most, and d1 2^64 <= d
// < (d1 + 1) 2^64), so:
//   q = floor(n R / 2^65) lies within T 2^-62 + 1 < 2^58 of T;
//   E = n 2^127 - q d = (T - q) d, exact: |E| < 2^186, so it is whole in
//       192-bit arithmetic modulo 2^192, and so is its sign;
//   delta = floor(floor(|E| / 2^122) R / 2^70), which is |E| / d (1 + e)
//       less at most 2^-5 (the cut of |E|), 2^-5 (the halving below) and 1
//       (the floors): within 2^58 2^-62 + 1.07 < 1.2 of |T - q|.
// T = q +- delta.
inline Limbs<2> divideNearly(wide::UInt128 num, wide::UInt128 den) {
  const int zeros = wide::leadingZeros(den);
  const wide::UInt128 d = wide::shiftLeft(den, zeros);
  const wide::UInt128 n = wide::shiftLeft(num, zeros);
  const std::uint64_t v = wide::divideNormalized({~d.high, ~std::uint64_t{0}}, d.high).quotient;

  // q = (n 2^64 + n v) >> 65, n v in three words.
  const wide::UInt128 lowV = wide::multiply(n.low, v);
  const wide::UInt128 highV = wide::multiply(n.high, v);
  const std::uint64_t w1 = lowV.high + highV.low;
  const std::uint64_t c1 = w1 < lowV.high ? 1 : 0;
  const std::uint64_t w2 = highV.high + c1;
  // (n 2^64 + n v) in words: [lowV.low, w1 + n.low, w2 + n.high (+ carry)]
  const std::uint64_t s1 = w1 + n.low;
  const std::uint64_t s2 = w2 + n.high + (s1 < w1 ? 1 : 0);
  const std::uint64_t q1 = s2 >> 1;  // below 2^57
  const std::uint64_t q0 = (s2 << 63) | (s1 >> 1);

  // E = n 2^127 - q d modulo 2^192, three words.
  const wide::UInt128 p00 = wide::multiply(q0, d.low);
  const wide::UInt128 p01 = wide::multiply(q0, d.high);
  const wide::UInt128 p10 = wide::multiply(q1, d.low);
  const std::uint64_t p11 = q1 * d.high;
  // q d: words [p00.low, m1, m2]
  std::uint64_t m1 = p00.high + p01.low;
  std::uint64_t m2 = p01.high + (m1 < p00.high ? 1 : 0);
  m1 += p10.low;
  m2 += (m1 < p10.low ? 1 : 0) + p10.high + p11;
  // n 2^127: words [0, n0 2^63, (n0 >> 1) | (n1 << 63)]
  const std::uint64_t e0 = 0 - p00.low;
  const std::uint64_t b0 = p00.low != 0 ? 1 : 0;
  const std::uint64_t a1 = n.low << 63;
  const std::uint64_t e1 = a1 - m1 - b0;
  const std::uint64_t b1 = (a1 < m1 || (a1 - m1) < b0) ? 1 : 0;
  const std::uint64_t e2 = ((n.low >> 1) | (n.high << 63)) - m2 - b1;
  const bool negative = (e2 >> 63) != 0;
  // |E| >> 122: bits 122..185, from words 1 and 2 of the magnitude. For a
  // negative E, -E = ~E + 1 on three words, by masks (the sign is a coin toss);
  // only the carry out of word 0 reaches word 1.
  const std::uint64_t mask = 0 - (e2 >> 63);
  const std::uint64_t carry0 = (e0 == 0 ? 1u : 0u) & mask;
  const std::uint64_t mag1 = (e1 ^ mask) + carry0;
  const std::uint64_t mag2 = (e2 ^ mask) + (carry0 & (mag1 == 0 ? 1u : 0u));
  const std::uint64_t cut = (mag2 << 6) | (mag1 >> 58);
  // cut R / 2^70 = (cut + cut v / 2^64) / 2^6, halved first so that the sum
  // cannot wrap (the halving floors cost at most 2^-5 more).
  const std::uint64_t delta = ((cut >> 1) + (wide::multiply(cut, v).high >> 1)) >> 5;

  return add(Limbs<2>{{q0, q1}}, negateIf(Limbs<2>{{delta, 0}}, negative));
}

}  // namespace angles::soft::detail

#endif  // ANGLES_SOFT_LONG_DIVISION_H
