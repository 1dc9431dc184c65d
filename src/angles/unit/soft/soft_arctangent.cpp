// Correctly rounded atan of an 80-bit value in fixed-point integer arithmetic.
//
// Method. With |y| = m * 2^(e-63) (m the 64-bit significand) the argument is
// reduced exactly, then evaluated twice at most:
//   1. the reduction (exact integers): against the grid c = j/128,
//        atan y = atan c + atan t,         t = (y - c) / (1 + y c),   |y| <= 1
//        atan y = pi/2 - atan c - atan t,  t = (1 - c y) / (y + c),   1 < |y| < 2^8
//      (the second is the first applied to 1/y, with one division), j chosen
//      so that |t| <= 2^-8; below 2^-7 and from 2^8 up there is no table step:
//        atan y = y * S(y^2),  atan y = pi/2 - u * S(u^2),  u = 1/y
//      where S(z) = sum (-z)^n / (2n + 1) = atan(sqrt z) / sqrt z;
//   2. the fast evaluation in 128-bit fixed point (F = 127 fraction bits), with
//      an error below 8 units of 2^-F (bounds below), and Ziv's rounding test:
//      if no rounding boundary lies within the bound, its rounding is the result;
//      for the two table steps it takes t from a reciprocal and one correction
//      instead of the exact division, and a fixed count of terms (its bounds
//      are at evaluateStepFast);
//   3. otherwise the same formulas in 256-bit fixed point (F = 255).
// atan y is irrational for every rational y != 0, so it is never a tie and
// never exact; the hardest 64-bit cases need about 2 * 64 + a few bits, far
// inside the accurate evaluation's 2^-247 (relative). Should its test ever
// fail too, its own rounding is returned (within one unit of the last place).
//
// Error bounds, in units u = 2^-F of the fixed point in use:
//   - an exact truncating division (t, u = 1/y): error in [0, 1) u;
//   - z = t^2 truncated: below 1 + 2|t| u <= 1.01 u, since |t| <= 2^-8;
//   - S(z) by Horner, each step C_n - trunc(z P): C_n = floor(2^F/(2n+1)) is
//     at most 1 u low and the truncation at most 1 u, the step error below
//     1 u + z times the next one (z < 2^-14), so below 1.0001 u in all; the
//     dropped tail is below z^terms < 2^-(F+1) (terms is chosen so); the error
//     of z moves S by at most |S'| = 1/3 of it: 1.0001 + 0.5 + 0.34 < 1.9 u;
//   - atan t = trunc(t S): 1 u (of t) * S + |t| * 1.9 u + 1 u truncation < 2.01 u;
//   - each table constant (atan c, pi/2) truncated from 256 bits: below 1 u;
//   - total: atan c + atan t below 3.01 u; pi/2 - atan c - atan t and
//     pi/2 - atan u below 4.01 u; y * S with the product's 2^-63 truncation:
//     below 2 * 1.9 + 1 < 4.9 units of its own last place. The rounding test
//     uses 8 u everywhere.
#include "src/angles/unit/soft/soft_arctangent.h"

#include <cstddef>

#include "src/angles/unit/soft/soft_arctangent_table.h"
#include "src/angles/unit/soft/soft_limbs.h"
#include "src/angles/unit/soft/soft_long_division.h"
#include "src/angles/unit/soft/soft_nan.h"
#include "src/angles/unit/soft/soft_operand.h"
#include "src/angles/unit/soft/soft_rounding.h"
#include "src/angles/unit/soft/soft_state.h"
#include "src/angles/unit/soft/soft_two_words.h"
#include "src/angles/wide/compiler_support.h"
#include "src/angles/wide/wide_division.h"
#include "src/angles/wide/wide_unsigned.h"

namespace angles::soft::detail {

namespace {

using std::uint64_t;

// The grid of the table step: c = j / 2^kStepBits, j = 0..2^kStepBits.
constexpr int kStepBits = 7;
static_assert(table::kSteps == 1 << kStepBits, "the table's grid");

// ---- fixed point: value = integer * 2^-F, F = 64 N - 1, values below 2 -----
//
// The integer is N words of the model's multi-word arithmetic (Limbs,
// soft_limbs.h).

template <int N>
constexpr int kFraction = 64 * N - 1;

// trunc(a b), for a b < 2.
template <int N>
Limbs<N> multiplyFixed(const Limbs<N>& a, const Limbs<N>& b) {
  return shiftRight<N>(multiply(a, b), kFraction<N>);
}

// The same for two words, written out (soft_two_words.h).
ANGLES_ALWAYS_INLINE Limbs<2> multiplyFixed(const Limbs<2>& a, const Limbs<2>& b) {
  return multiplyShift127(a, b);
}

// floor(2^F / (2n + 1)), n = 0..K-1, at compile time (long division in 32-bit
// digits by a small divisor): the coefficients of S.
template <int N, int K>
struct OddReciprocals {
  Limbs<N> c[static_cast<std::size_t>(K)];
};

template <int N, int K>
constexpr OddReciprocals<N, K> makeOddReciprocals() {
  OddReciprocals<N, K> table{};
  for (int n = 0; n < K; ++n) {
    const uint64_t divisor = 2 * static_cast<uint64_t>(n) + 1;
    uint64_t remainder = 0;
    for (int i = N - 1; i >= 0; --i) {
      const uint64_t word = i == N - 1 ? kIntegerBit : 0;
      uint64_t q = 0;
      for (int half = 1; half >= 0; --half) {
        const uint64_t current = (remainder << 32) | ((word >> (32 * half)) & 0xFFFFFFFFu);
        q = (q << 32) | (current / divisor);
        remainder = current % divisor;
      }
      table.c[n].w[i] = q;
    }
  }
  return table;
}

// z < 2^-14 everywhere S is used, so ceil((F + 1) / 14) + 1 terms always do.
template <int N>
constexpr int kMaxTerms = (kFraction<N> + 1 + 13) / 14 + 1;

template <int N>
constexpr OddReciprocals<N, kMaxTerms<N>> kCoefficients = makeOddReciprocals<N, kMaxTerms<N>>();

// The 64-bit coefficients of the two-word sum's narrow part.
constexpr OddReciprocals<1, kMaxTerms<2>> kNarrowCoefficients =
    makeOddReciprocals<1, kMaxTerms<2>>();

// 2^F S(z) for z = Z 2^-F < 2^-14, by Horner; every partial value lies in
// (0, 1], so the arithmetic stays unsigned. With z < 2^-b the series is cut
// after ceil((F + 1) / b) terms: the rest is below z^terms < 2^-(F+1).
template <int N>
Limbs<N> seriesS(const Limbs<N>& z) {
  const int top = topBit(z);
  int terms = 1;
  if (top >= 0) {
    const int b = kFraction<N> - 1 - top;
    terms = (kFraction<N> + 1 + b - 1) / b;
  }
  const OddReciprocals<N, kMaxTerms<N>>& c = kCoefficients<N>;
  Limbs<N> p = c.c[terms - 1];
  for (int n = terms - 2; n >= 0; --n) p = subtract(c.c[n], multiplyFixed(z, p));
  return p;
}

// The same for two words, faster: the terms from z^5 on are summed in 64-bit
// fixed point (F = 63, z cut to its top word). Their sum B is below 1/11 and
// off by less than 2 units of 2^-63; multiplied by z^5 < 2^-70 that is below
// 2^-5 units of 2^-127, inside the bound of the all-wide sum.
Limbs<2> seriesS(const Limbs<2>& z) {
  constexpr int kWideTerms = 5;
  const int top = topBit(z);
  const int terms =
      top < 0 ? 1 : (kFraction<2> + 1 + (kFraction<2> - 2 - top)) / (kFraction<2> - 1 - top);
  const OddReciprocals<2, kMaxTerms<2>>& c = kCoefficients<2>;
  if (terms <= kWideTerms) {
    Limbs<2> p = c.c[terms - 1];
    for (int n = terms - 2; n >= 0; --n) p = subtract(c.c[n], multiplyFixed(z, p));
    return p;
  }
  const OddReciprocals<1, kMaxTerms<2>>& narrow = kNarrowCoefficients;
  const uint64_t z64 = z.w[1];
  uint64_t q = narrow.c[terms - 1].w[0];
  for (int n = terms - 2; n >= kWideTerms; --n) {
    const wide::UInt128 p = wide::multiply(z64, q);
    q = narrow.c[n].w[0] - ((p.high << 1) | (p.low >> 63));
  }
  Limbs<2> p{{0, q}};
  for (int n = kWideTerms - 1; n >= 0; --n) p = subtract(c.c[n], multiplyFixed(z, p));
  return p;
}

// atan t = t S(t^2), for t = T 2^-F, 0 <= t <= 2^-7.
template <int N>
Limbs<N> arcTangentSmall(const Limbs<N>& t) {
  return multiplyFixed(t, seriesS(multiplyFixed(t, t)));
}

// A 256-bit constant of the table, truncated to N words.
template <int N>
Limbs<N> constant(const table::Constant& c) {
  Limbs<N> r{};
  for (int i = 0; i < N; ++i) r.w[i] = c.word[4 - N + i];
  return r;
}

// ---- the exact reduction ---------------------------------------------------

enum class Region {
  kSmall,         // 2^-33 <= |y| < 2^-7: y S(y^2)
  kStep,          // 2^-7 <= |y| <= 1: atan c + atan t
  kStepInverted,  // 1 < |y| < 2^8: pi/2 - atan c - atan t
  kLarge,         // 2^8 <= |y|, infinity: pi/2 - atan(1/y)
};

struct Reduction {
  Region region;
  uint64_t m;  // |y| = m 2^(e-63)
  int e;
  int j;              // c = j / 128
  wide::UInt128 num;  // |t| = num / den, both exact
  wide::UInt128 den;
  bool tNegative;
};

// 2^bit as a 128-bit word, bit < 128.
wide::UInt128 powerOfTwo(int bit) {
  return bit >= 64 ? wide::UInt128{uint64_t{1} << (bit - 64), 0}
                   : wide::UInt128{0, uint64_t{1} << bit};
}

// Integers in units of W = 2^(e - 63 - 7), in which y, c, 1 and y c are all
// whole numbers. Both steps choose j = round(128 x) (x = y, or x = 1/y), so
// |x - c| <= 2^-8 and |t| = |x - c| / (1 + x c) <= 2^-8.
Reduction reduce(uint64_t m, int e) {
  Reduction r{Region::kLarge, m, e, 0, {0, 0}, {1, 0}, false};
  if (e <= -8) {
    r.region = Region::kSmall;
  } else if (e < 0 || (e == 0 && m == kIntegerBit)) {
    // y = m 2^(e-63): j = round(m / 2^s), s in [56, 63]; y - c = +-rest 2^(e-63);
    // in units of W, y - c = +-rest 2^7 and 1 + y c = 2^(s + 14) + m j.
    const int s = 63 - e - kStepBits;
    const uint64_t rest = m & ((uint64_t{1} << s) - 1);
    // Rounding j up (rest at least half a step) makes y - c negative; chosen
    // by a mask, since it is a coin toss for every argument.
    const uint64_t up = rest >> (s - 1);
    const uint64_t mask = 0 - up;
    const uint64_t j = (m >> s) + up;
    const uint64_t magnitude = (rest & ~mask) | (((uint64_t{1} << s) - rest) & mask);
    r.tNegative = up != 0;
    r.region = Region::kStep;
    r.j = static_cast<int>(j);
    r.num = {magnitude >> (64 - kStepBits), magnitude << kStepBits};
    r.den = wide::add(powerOfTwo(s + 2 * kStepBits), wide::multiply(m, j));
  } else if (e < 8) {
    // j = round(128 / y) = floor((floor(2^(71-e) / m) + 1) / 2), exactly;
    // in units of W, 1 - c y = 2^(70-e) - m j and y + c = m 2^7 + j 2^(63-e).
    const uint64_t twice = wide::divideNormalized({uint64_t{1} << (7 - e), 0}, m).quotient;
    const uint64_t j = (twice + 1) >> 1;
    const wide::UInt128 one = powerOfTwo(70 - e);
    const wide::UInt128 cy = wide::multiply(m, j);
    r.region = Region::kStepInverted;
    r.j = static_cast<int>(j);
    r.tNegative = one < cy;
    r.num = r.tNegative ? wide::subtract(cy, one) : wide::subtract(one, cy);
    r.den = wide::add(wide::UInt128{m >> (64 - kStepBits), m << kStepBits},
                      wide::UInt128{j >> (e + 1), j << (63 - e)});
  }
  return r;
}

// ---- evaluation and rounding -----------------------------------------------

template <int N>
struct Approximation {
  Limbs<N> value;  // atan |y| ~ value * 2^scale, within 8 units of value
  int scale;
};

template <int N>
Approximation<N> evaluate(const Reduction& r) {
  constexpr int kF = kFraction<N>;
  const Limbs<N> halfPi = constant<N>(table::kHalfPi);
  switch (r.region) {
    case Region::kSmall: {
      // atan y = m S(y^2) 2^(e-63-F); y 2^F = m 2^(e-63+F) is exact (e >= -33).
      const Limbs<N> y = placeWide<N>(wide::UInt128{0, r.m}, r.e - 63 + kF);
      const Limbs<N> s = seriesS(multiplyFixed(y, y));
      return {shiftRight<N>(multiplyByWord(s, r.m), 63), r.e - kF};
    }
    case Region::kStep: {
      const Limbs<N> t = divideScaled<N>(r.num, kF, r.den);
      const Limbs<N> base = constant<N>(table::kArcTangentOfStep[r.j]);
      const Limbs<N> a = arcTangentSmall(t);
      return {r.tNegative ? subtract(base, a) : add(base, a), -kF};
    }
    case Region::kStepInverted: {
      const Limbs<N> t = divideScaled<N>(r.num, kF, r.den);
      const Limbs<N> rest = subtract(halfPi, constant<N>(table::kArcTangentOfStep[r.j]));
      const Limbs<N> a = arcTangentSmall(t);
      return {r.tNegative ? add(rest, a) : subtract(rest, a), -kF};
    }
    case Region::kLarge:
      break;
  }
  // u 2^F = 2^(F+63-e) / m, below one unit once e > F + 63.
  Limbs<N> u{};
  if (r.e <= kF + 63) {
    u = divideScaled<N>(wide::UInt128{0, 1}, kF + 63 - r.e, wide::UInt128{0, r.m});
  }
  return {subtract(halfPi, arcTangentSmall(u)), -kF};
}

// ---- the fast evaluation of the table steps --------------------------------
//
// Both table steps have |t| <= 2^-8, so the fast evaluation can do without
// the exact long division and without counting terms.

// atan t = t S(t^2) for t = T 2^-127, |t| <= 2^-8 + 2 units, to within 1.1
// units of that t (2.3 of the quotient's atan, with t's own 1.2). S is summed on the scaled square
// z = (2^8 t)^2 <= 1 + 2^-110:
//   S = 1 - w z P1,  P_n = 1/(2n + 1) - w z P_(n+1),  w = 2^-16,
// with the first eight terms, P7 = 1/15: the rest of the series is below
// (w z)^8 / 17 < 2^-132. An error in P_n reaches S times (w z)^n, so S needs
// P1 to 2^-104, P2 to 2^-88, P3 to 2^-72 and P4 only to 2^-56, and S itself
// only to about 2^-120, since atan t takes it times |t| <= 2^-8:
//   - P4..P7 in 64-bit fixed point (F = 63) on z's top word: each step's
//     coefficient and truncation cost a unit each, the step before it is
//     carried times w z: P4 within 2.01 units of 2^-63;
//   - P3 from the one product of z's top word and P4, within 2 units of
//     2^-127 plus P4's error times w (2^-78);
//   - P2, P1 and S by multiplyFixedLean (3 units) and the shift by 16 (one
//     more), each within 5 units plus w times the step before;
//   - z = trunc of (2^8 t)^2, within 3 units; the 1.2 units of t (and so 307
//     units of 2^8 t) move S by at most 2^-16 / 3 of their effect on z.
// In all S lies within 4 units of S(t^2) for the t at hand; t S, by the full
// product (one unit), is then within 1 + 2^-8 4 < 1.1 units of atan t. With
// t within 1.2 units of the quotient (atan' <= 1): atan within 2.3 units.
Limbs<2> arcTangentReduced(const Limbs<2>& t) {
  const OddReciprocals<2, kMaxTerms<2>>& c = kCoefficients<2>;
  const OddReciprocals<1, kMaxTerms<2>>& narrow = kNarrowCoefficients;
  const Limbs<2> scaled{{t.w[0] << 8, (t.w[1] << 8) | (t.w[0] >> 56)}};  // below 2^128
  const Limbs<2> z = multiplyShift127Lean(scaled, scaled);
  const uint64_t z64 = z.w[1];
  uint64_t q = narrow.c[7].w[0];
  for (int n = 6; n >= 4; --n) q = narrow.c[n].w[0] - (wide::multiply(z64, q).high >> 15);
  const wide::UInt128 zq = wide::multiply(z64, q);
  Limbs<2> p = subtract(c.c[3], Limbs<2>{{(zq.low >> 15) | (zq.high << 49), zq.high >> 15}});
  for (int n = 2; n >= 0; --n) {
    p = subtract(c.c[n], shiftRightWords(multiplyShift127Lean(z, p), 16));
  }
  return multiplyFixed(t, p);
}

// The fast evaluation of a table step (see evaluate): t within 1.2 units,
// atan t within 2.3 units (arcTangentReduced), the table's constants within
// 1 unit each: below 4.3 units in all, inside the rounding test's 8. The
// base is atan c or pi/2 - atan c, and atan t is added to it or taken from
// it, as region and sign say; both choices are made by masks (which one is
// taken depends on the argument in no order a predictor learns), and the sum
// modulo 2^128 is the value, which lies in (0, 2).
Approximation<2> evaluateStepFast(const Reduction& r) {
  const Limbs<2> t = divideNearly(r.num, r.den);
  const Limbs<2> a = arcTangentReduced(t);
  const Limbs<2> step = constant<2>(table::kArcTangentOfStep[r.j]);
  const bool inverted = r.region == Region::kStepInverted;
  const Limbs<2> rest = subtract(constant<2>(table::kHalfPi), step);
  const uint64_t mask = 0 - static_cast<uint64_t>(inverted);
  const Limbs<2> base{
      {(step.w[0] & ~mask) | (rest.w[0] & mask), (step.w[1] & ~mask) | (rest.w[1] & mask)}};
  return {add(base, negateIf(a, r.tNegative != inverted)), -kFraction<2>};
}

Approximation<2> evaluateFast(const Reduction& r) {
  if (r.region == Region::kStep || r.region == Region::kStepInverted) return evaluateStepFast(r);
  return evaluate<2>(r);
}

// value 2^scale rounded to 64 bits through the model's one rounding exit (the
// precision field does not apply: `mode` drops no bits); value >= 2^64, and
// the result is a normal number (every result of the fixed-point evaluations
// lies in [2^-34, 2)). The bits below the significand reach the exit as the
// halfway bit and a sticky bit, all the rounding reads of them.
template <int L>
Result roundFixedPoint(const Limbs<L>& value, int scale, bool negative, Mode mode) {
  const int top = topBit(value);
  const int lowest = top - 63;
  const uint64_t significand = shiftRight<1>(value, lowest).w[0];
  const bool half = ((shiftRight<1>(value, lowest - 1).w[0]) & 1u) != 0;
  const bool sticky = anyBitBelow(value, lowest - 1);
  const uint64_t extra = (half ? kHalfWay : 0u) | (sticky ? 1u : 0u);
  return roundToExtended(negative, top + scale + kBias, significand, extra, mode);
}

// Ziv's rounding test, for an error below 8 units: every value within 8 units
// rounds as the approximation does unless a rounding boundary lies that close.
// The boundaries are the multiples of the last significand place (directed
// roundings) or of half of it (to nearest: the midpoints). If the bits from
// 2^4 up to that place are neither all zeros nor all ones, the approximation
// is at least 16 units from every such multiple, so the test passes. (Near a
// power of two those bits are all ones or all zeros, so a change of exponent
// inside the interval fails the test too.)
template <int N>
bool decide(const Approximation<N>& a, bool negative, Mode mode, Result& out) {
  const int lowest = topBit(a.value) - 63;
  out = roundFixedPoint(a.value, a.scale, negative, mode);
  return !uniformBits(a.value, 4, mode.rounding == kRoundNearestEven ? lowest - 1 : lowest);
}

// The same for two words, written out (the fast evaluation's every result):
// the value lies in [2^93, 2^128) (its atan in [2^-34, 2), or y S for the
// small region, above 2^126), so its top bit is in the high word, shift =
// its leading zeros <= 34 places the significand, and the low word shifted
// as far is every bit below it, top bit first: the word under the kept bits
// as the rounding exit takes it. Bit 4 of the value is bit 4 + shift of that
// word; the bits tested are from there to its top (directed roundings) or to
// just below its top bit, the halfway bit (to nearest).
bool decide(const Approximation<2>& a, bool negative, Mode mode, Result& out) {
  const unsigned shift = static_cast<unsigned>(compiler::leadingZeros(a.value.w[1]));
  const uint64_t significand = (a.value.w[1] << shift) | ((a.value.w[0] >> 1) >> (63 - shift));
  const uint64_t below = a.value.w[0] << shift;
  const int top = 127 - static_cast<int>(shift);
  out = roundToExtended(negative, top + a.scale + kBias, significand, below, mode);
  const unsigned nearest = mode.rounding == kRoundNearestEven ? 1u : 0u;
  const unsigned lowestTested = 4 + shift + nearest;  // at most 39
  const uint64_t tested = (below << nearest) >> lowestTested;
  const uint64_t ones = ~uint64_t{0} >> lowestTested;
  return tested != 0 && tested != ones;
}

// The accurate evaluation and its rounding test, out of line: the fast test
// rarely fails, and inlined they would swell the fast path's frame.
ANGLES_NOINLINE bool decideAccurately(const Reduction& r, bool negative, Mode mode, Result& out) {
  return decide(evaluate<4>(r), negative, mode, out);
}

// |y| > 0 with no more than a few bits of atan y's difference from y inside
// the format: atan y = y - y^3/3 + ..., and y^3/3 < 2^-66 y / 3 for |y| < 2^-33,
// below a quarter of the spacing below y; so atan y lies between y less a
// quarter of that spacing and y, and rounds as y less a quarter does: that
// value goes through the one rounding exit, which denormalises and judges
// tininess as for any result. A denormal or pseudo-denormal operand comes
// normalised from unpack, with the exponent of field 1 less its shift.
Result nearlyIdentity(const Operand& y, Mode mode) {
  // y - 1/4 unit of the spacing below y: one unit less and three quarters, a
  // place lower at a power of two (the rounding reads the quarters as above
  // half, the top bit set and a bit below it).
  const bool powerOfTwo = y.significand == kIntegerBit;
  const Result r = roundToExtended(y.negative, powerOfTwo ? y.exponent - 1 : y.exponent,
                                   powerOfTwo ? ~uint64_t{0} : y.significand - 1, kAboveHalf, mode);
  return withFlags(r, y.denormal ? kFlagDenormal : 0u);
}

// The operand classes settled as FPATAN of y over +1 settles them (see
// soft_arctangent.h), then the evaluations. Every result leaves through
// roundToExtended, or is an operand or NaN as it is.
Result compute(Extended y, unsigned rounding, bool fast, ArctangentPath& path) {
  // Only the rounding field applies: the transcendental results are 64 bits.
  const Mode mode{0, rounding & 3u};
  const Operand o = unpack(y);
  path = ArctangentPath::kSpecial;
  int e = o.exponent - kBias;
  switch (o.kind) {
    case Kind::kUnsupported:
      return invalidOperation();
    case Kind::kQuietNaN:
    case Kind::kSignalingNaN:
      return propagateNaN(y, o, y, o);
    case Kind::kZero:
      return makeResult(y, 0);  // the sign kept
    case Kind::kInfinity:
      e = 1 << 20;  // pi/2, as for any |y| beyond 2^(F+63)
      break;
    case Kind::kFinite:
      if (o.denormal || e < -33) {
        path = ArctangentPath::kTiny;
        return nearlyIdentity(o, mode);
      }
      break;
  }

  const Reduction reduction = reduce(o.significand, e);
  Result result{};
  if (fast && decide(evaluateFast(reduction), o.negative, mode, result)) {
    path = ArctangentPath::kFast;
  } else if (decideAccurately(reduction, o.negative, mode, result)) {
    path = ArctangentPath::kAccurate;
  } else {
    path = ArctangentPath::kUndecided;
  }
  // atan y is never exact (the evaluations' low bits may all be zero).
  return withFlags(result, kFlagInexact);
}

}  // namespace

Result arcTangent(Extended y, unsigned rounding) {
  ArctangentPath path{};
  return compute(y, rounding, true, path);
}

ArctangentPath arcTangentPath(Extended y, unsigned rounding) {
  ArctangentPath path{};
  compute(y, rounding, true, path);
  return path;
}

Result arcTangentAccurate(Extended y, unsigned rounding) {
  ArctangentPath path{};
  return compute(y, rounding, false, path);
}

}  // namespace angles::soft::detail
