// Integer building blocks of the software model of the extended unit: 128-bit
// words as two 64-bit halves, shifts that keep a sticky bit, the 64x64->128
// product, the 128/64 quotient and the integer square root of a 128-bit
// word; and the unsigned integers of several 64-bit words that the
// arctangent's fixed point is made of, with their sums, products, shifts,
// long division and bit tests. All of it is exact integer work (or, where a
// function says so, work with a stated error), the same on every CPU. The
// whole model (its arithmetic and its arctangent) is built on this one header.
//
// The compiler's 128-bit type, where angles/compiler_support.h offers it, is
// a fast path for the product only; the 32-bit-limb path is what the 32-bit
// builds and every compiler without the type get, and what ANGLES_PORTABLE
// forces.
#ifndef ANGLES_SOFT_WIDE_H
#define ANGLES_SOFT_WIDE_H

#include <cstddef>
#include <cstdint>

#include "src/angles/wide/compiler_support.h"
#include "src/angles/wide/integer_root.h"
#include "src/angles/wide/wide_unsigned.h"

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

// ---- unsigned multi-word integers, least significant word first ------------

template <int L>
struct Limbs {
  std::uint64_t w[static_cast<std::size_t>(L)];
};

template <int L>
Limbs<L> add(const Limbs<L>& a, const Limbs<L>& b) {
  Limbs<L> r{};
  std::uint64_t carry = 0;
  for (int i = 0; i < L; ++i) {
    const std::uint64_t s = a.w[i] + carry;
    const std::uint64_t c1 = s < carry ? 1 : 0;
    r.w[i] = s + b.w[i];
    carry = c1 + (r.w[i] < s ? 1 : 0);
  }
  return r;
}

// a - b for a >= b.
template <int L>
Limbs<L> subtract(const Limbs<L>& a, const Limbs<L>& b) {
  Limbs<L> r{};
  std::uint64_t borrow = 0;
  for (int i = 0; i < L; ++i) {
    const std::uint64_t s = a.w[i] - borrow;
    const std::uint64_t b1 = a.w[i] < borrow ? 1 : 0;
    r.w[i] = s - b.w[i];
    borrow = b1 + (s < b.w[i] ? 1 : 0);
  }
  return r;
}

// Index of the highest set bit; -1 for zero.
template <int L>
int topBit(const Limbs<L>& a) {
  for (int i = L - 1; i >= 0; --i) {
    if (a.w[i] != 0) return 64 * i + 63 - leadingZeros(a.w[i]);
  }
  return -1;
}

// Whether any bit below position `bit` is set.
template <int L>
bool anyBitBelow(const Limbs<L>& a, int bit) {
  const int word = bit / 64;
  for (int i = 0; i < word && i < L; ++i) {
    if (a.w[i] != 0) return true;
  }
  return word < L && bit % 64 != 0 && (a.w[word] << (64 - bit % 64)) != 0;
}

// (high * 2^64 + low) * 2^shift, shift >= 0; the caller keeps it inside L words.
template <int L>
Limbs<L> placeWide(UInt128 a, int shift) {
  Limbs<L> r{};
  const int word = shift / 64;
  const int bit = shift % 64;
  const std::uint64_t parts[3] = {a.low << bit,
                                  bit == 0 ? a.high : (a.high << bit) | (a.low >> (64 - bit)),
                                  bit == 0 ? 0 : a.high >> (64 - bit)};
  for (int i = 0; i < 3; ++i) {
    if (word + i < L) r.w[word + i] = parts[i];
  }
  return r;
}

// floor(a / 2^shift), in M words.
template <int M, int L>
Limbs<M> shiftRight(const Limbs<L>& a, int shift) {
  Limbs<M> r{};
  const int word = shift / 64;
  const int bit = shift % 64;
  for (int i = 0; i < M && i + word < L; ++i) {
    std::uint64_t v = a.w[i + word] >> bit;
    if (bit != 0 && i + word + 1 < L) v |= a.w[i + word + 1] << (64 - bit);
    r.w[i] = v;
  }
  return r;
}

template <int L>
Limbs<2 * L> multiply(const Limbs<L>& a, const Limbs<L>& b) {
  Limbs<2 * L> r{};
  for (int i = 0; i < L; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < L; ++j) {
      // a_i b_j + r + carry <= (2^64 - 1)^2 + 2 (2^64 - 1) < 2^128: no overflow.
      const UInt128 p = fullProduct(a.w[i], b.w[j]);
      const std::uint64_t low = p.low + carry;
      std::uint64_t high = p.high + (low < carry ? 1 : 0);
      r.w[i + j] += low;
      high += r.w[i + j] < low ? 1 : 0;
      carry = high;
    }
    r.w[i + L] = carry;
  }
  return r;
}

template <int L>
Limbs<L + 1> multiplyByWord(const Limbs<L>& a, std::uint64_t m) {
  Limbs<L + 1> r{};
  std::uint64_t carry = 0;
  for (int i = 0; i < L; ++i) {
    const UInt128 p = fullProduct(a.w[i], m);
    r.w[i] = p.low + carry;
    carry = p.high + (r.w[i] < carry ? 1 : 0);
  }
  r.w[L] = carry;
  return r;
}

// floor(a b / 2^127) for two words, a b < 2^255, written out: bits 127..254
// of the 256-bit product. (Inlined: it is most of the work of the
// arctangent's fast evaluation.)
ANGLES_ALWAYS_INLINE Limbs<2> multiplyShift127(const Limbs<2>& a, const Limbs<2>& b) {
  const UInt128 ll = fullProduct(a.w[0], b.w[0]);
  const UInt128 lh = fullProduct(a.w[0], b.w[1]);
  const UInt128 hl = fullProduct(a.w[1], b.w[0]);
  const UInt128 hh = fullProduct(a.w[1], b.w[1]);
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
    const QuotientRemainder estimate = divideNormalized({r1, r0}, d1);
    q = estimate.quotient;
    rest = estimate.remainder;
  }
  for (int k = 0; k < 2 && !restWide; ++k) {
    const UInt128 p = fullProduct(q, d0);
    if (p.high < rest || (p.high == rest && p.low <= u)) break;
    --q;
    rest += d1;
    restWide = rest < d1;
  }
  // (rest u) - q d0, modulo 2^128: the true remainder is below the divisor.
  const UInt128 p = fullProduct(q, d0);
  r1 = rest - p.high - (u < p.low ? 1 : 0);
  r0 = u - p.low;
  return q;
}

// floor(a 2^shift / d) in N words, d != 0. The callers' bounds keep the
// quotient below 2^(64 N) and a 2^shift, with d normalised, inside N + 2 words.
template <int N>
Limbs<N> divideScaled(UInt128 a, int shift, UInt128 d) {
  const int zeros = leadingZeros(d);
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

// a or -a modulo 2^128, without a branch: the signs it serves are coin tosses.
ANGLES_ALWAYS_INLINE Limbs<2> negateIf(const Limbs<2>& a, bool negative) {
  const std::uint64_t mask = 0 - static_cast<std::uint64_t>(negative);
  // -a = ~a + 1: the one carries into the high word when the low word is 0.
  const std::uint64_t low = (a.w[0] ^ mask) - mask;
  const std::uint64_t carry = (a.w[0] == 0 ? 1u : 0u) & mask;
  return {{low, (a.w[1] ^ mask) + carry}};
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
inline Limbs<2> divideNearly(UInt128 num, UInt128 den) {
  const int zeros = leadingZeros(den);
  const UInt128 d = shiftLeft(den, zeros);
  const UInt128 n = shiftLeft(num, zeros);
  const std::uint64_t v = divideNormalized({~d.high, ~std::uint64_t{0}}, d.high).quotient;

  // q = (n 2^64 + n v) >> 65, n v in three words.
  const UInt128 lowV = fullProduct(n.low, v);
  const UInt128 highV = fullProduct(n.high, v);
  const std::uint64_t w1 = lowV.high + highV.low;
  const std::uint64_t c1 = w1 < lowV.high ? 1 : 0;
  const std::uint64_t w2 = highV.high + c1;
  // (n 2^64 + n v) in words: [lowV.low, w1 + n.low, w2 + n.high (+ carry)]
  const std::uint64_t s1 = w1 + n.low;
  const std::uint64_t s2 = w2 + n.high + (s1 < w1 ? 1 : 0);
  const std::uint64_t q1 = s2 >> 1;  // below 2^57
  const std::uint64_t q0 = (s2 << 63) | (s1 >> 1);

  // E = n 2^127 - q d modulo 2^192, three words.
  const UInt128 p00 = fullProduct(q0, d.low);
  const UInt128 p01 = fullProduct(q0, d.high);
  const UInt128 p10 = fullProduct(q1, d.low);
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
  const std::uint64_t delta = ((cut >> 1) + (fullProduct(cut, v).high >> 1)) >> 5;

  return add(Limbs<2>{{q0, q1}}, negateIf(Limbs<2>{{delta, 0}}, negative));
}

// floor(a b / 2^127) less at most 2 more units, for a b < 2^255: the product
// of the low words is left out (below 2^128, so at most 2 units of the
// result), which saves a quarter of the products.
ANGLES_ALWAYS_INLINE Limbs<2> multiplyShift127Lean(const Limbs<2>& a, const Limbs<2>& b) {
  const UInt128 lh = fullProduct(a.w[0], b.w[1]);
  const UInt128 hl = fullProduct(a.w[1], b.w[0]);
  const UInt128 hh = fullProduct(a.w[1], b.w[1]);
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

// Whether bits [from, to) of a are all zeros or all ones.
template <int L>
bool uniformBits(const Limbs<L>& a, int from, int to) {
  bool zeros = true;
  bool ones = true;
  for (int i = from / 64; i < L && 64 * i < to; ++i) {
    const int low = from > 64 * i ? from - 64 * i : 0;
    const int high = to < 64 * (i + 1) ? to - 64 * i : 64;
    const std::uint64_t mask =
        (high - low == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (high - low)) - 1) << low;
    const std::uint64_t bits = a.w[i] & mask;
    zeros = zeros && bits == 0;
    ones = ones && bits == mask;
  }
  return zeros || ones;
}

}  // namespace angles::soft::detail

#endif  // ANGLES_SOFT_WIDE_H
