// Integer square roots, floor(sqrt(x)), of 64-bit and 128-bit words, in
// integer arithmetic only: the same on every CPU and under any control word.
// The one root of the tree: the plane lengths take it, and the software
// unit's square root takes the 128-bit one with its remainder.
//
// Exact by construction: the 64-bit root's estimate is only ever the starting
// point of a correction that stops when r^2 <= x < (r + 1)^2 holds, and that
// test is done on exact integers; the estimate only decides how much
// correcting there is (normally one comparison each way). A wider word's root
// is the 64-bit root of its top bits and one integer Newton step, and one
// exact square settles the last unit. The plane lengths' sums (at most 2^81:
// differences of 32-bit coordinates scaled by 256 are below 2^40) take the
// step with the table's reciprocal instead of a division, which lands within
// one unit either side of the root for every word below 2^88
// (squareRootAndReciprocal has the proof); wider words take it with a
// division, which lands on the root or one above it (squareRootWithRemainder).
#ifndef ANGLES_INTEGER_ROOT_H
#define ANGLES_INTEGER_ROOT_H

#include <cstddef>
#include <cstdint>

#include "src/angles/wide/compiler_support.h"
#include "src/angles/wide/wide_unsigned.h"

namespace angles::integer {

namespace detail {

// floor(sqrt(x)), one result bit at a time: slow, obviously exact, and a
// constant expression (it builds the table below).
constexpr std::uint64_t squareRootByBits(std::uint64_t x) {
  std::uint64_t root = 0;
  std::uint64_t rest = x;
  for (std::uint64_t bit = std::uint64_t{1} << 62; bit != 0; bit >>= 2) {
    if (rest >= root + bit) {
      rest -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
  }
  return root;
}

// 1/sqrt(v) at the ends of the intervals [i, i + 1) / 1024 of v in [1/4, 1),
// i = 256..1024, as 2^30 / sqrt(i / 1024) = sqrt(2^70 / i) (at most 2^31, at
// i = 256), truncated. 1/sqrt is convex, so the chord across an interval
// lies above it, by at most h^2/8 times its second derivative (3/4) v^-5/2:
// with h = 2^-10 and v >= 1/4, below 24 2^30 2^-23 = 3072 units of 2^-30.
struct ReciprocalRootTable {
  std::uint32_t entry[769];
};

constexpr ReciprocalRootTable makeReciprocalRootTable() {
  ReciprocalRootTable table{};
  for (std::uint64_t i = 256; i <= 1024; ++i) {
    // floor(2^70 / i), from the quotient and remainder of 2^63 / i.
    const std::uint64_t high = std::uint64_t{1} << 63;
    const std::uint64_t quotient = ((high / i) << 7) + ((high % i) << 7) / i;
    table.entry[i - 256] = static_cast<std::uint32_t>(squareRootByBits(quotient));
  }
  return table;
}

inline constexpr ReciprocalRootTable kReciprocalRoot = makeReciprocalRootTable();

// For n in [2^62, 2^64): a root estimate within a unit of sqrt(n), with
// v = n 2^-64 in [1/4, 1):
//   y   the chord of the table at v, less its largest excess (3072 units),
//       so 1/sqrt(v) 2^30 - 2^13 < y <= 1/sqrt(v) 2^30: 2^-17 relative;
//   r   sqrt(n) ~ v y 2^32 with v cut to 32 bits: at most sqrt(n), at most
//       2^16 below it;
//   r + (n - r^2) y 2^-63, Newton's step on the root with 1/(2r) taken as
//       y 2^-63: the step (below 2^17) is off by its 2^-17 and by the
//       square of the error over 2 r (2^32 / 2^33), under one unit in all.
// Every step only moves the estimate; the caller's correction makes it
// exact. In range: v y < 2^63; n - r^2 is about 2 r (sqrt(n) - r) < 2^49,
// shifted by 18 before its product with y (< 2^31) stays below 2^62.
// y comes back too, 2^62 / sqrt(n) within its 2^-17: the wide root's step
// divides by it.
struct RootEstimate {
  std::uint64_t root;        // within a unit of sqrt(n)
  std::uint64_t reciprocal;  // y: 2^62 / sqrt(n) (1 - 2^-17) < y <= 2^62 / sqrt(n)
};

constexpr RootEstimate estimateRootAndReciprocal(std::uint64_t n) {
  const auto i = static_cast<std::size_t>(n >> 54) - 256;
  const std::uint64_t left = kReciprocalRoot.entry[i];
  const std::uint64_t fall = left - kReciprocalRoot.entry[i + 1];  // below 2^22
  const std::uint64_t position = (n >> 22) & 0xFFFFFFFFu;          // in the interval, 2^-32
  const std::uint64_t y = left - ((fall * position) >> 32) - 3072;
  const std::uint64_t r = ((n >> 32) * y) >> 30;
  return {r + ((((n - r * r) >> 18) * y) >> 45), y};
}

constexpr std::uint64_t estimateRoot(std::uint64_t n) { return estimateRootAndReciprocal(n).root; }

}  // namespace detail

// floor(sqrt(x)) of any 64-bit word. x 4^k (k = half the even part of x's
// leading zeros) lies in [2^62, 2^64); floor(sqrt(x 4^k)) 2^-k, floored, is
// floor(sqrt(x)). The scaled root is estimated, narrowed to the 32-bit range
// of roots, then corrected on the exact squares until r^2 <= x 4^k < (r + 1)^2.
constexpr std::uint64_t squareRootFloor(std::uint64_t x) {
  if (x == 0) return 0;
  const int k = compiler::leadingZeros(x) / 2;
  const std::uint64_t n = x << (2 * k);
  std::uint64_t r = detail::estimateRoot(n);
  if (r > 0xFFFFFFFFu) r = 0xFFFFFFFFu;  // the root of a 64-bit word is below 2^32
  // One unit each way without a branch (the estimate is that close, and
  // either way is about as likely), from one square; then the loops that make the root exact
  // whatever the estimate was. (r + 1)^2 <= n is written n - r^2 > 2 r, so that nothing overflows
  // at r = 2^32 - 1.
  const std::uint64_t square = r * r;
  const std::uint64_t down = square > n ? 1u : 0u;
  const std::uint64_t up = (down ^ 1u) & (n - square > 2 * r ? 1u : 0u);
  r = r - down + up;
  while (r * r > n) --r;
  while (n - r * r > 2 * r) ++r;
  return r >> k;
}

// floor(sqrt(x)) of a 128-bit word, and what is left of x.
struct RootRemainder {
  std::uint64_t root;       // floor(sqrt(x)), below 2^64
  wide::UInt128 remainder;  // x - root^2, at most 2 root
};

// A word above 64 bits is split at an even 2k bits, x = top 4^k + low with
// top = floor(x / 4^k) in [2^62, 2^64) (k = 1..32) and low < 4^k. Then
// a = floor(sqrt(top)) >= 2^31 gives a 2^k <= sqrt(x) < (a + 1) 2^k (since
// x < (top + 1) 4^k), and one integer Newton step from r = a 2^k finds the
// root's low k bits: N = r + (x - r^2) / 2r is at least sqrt(x) (the tangent
// step from below lands at or above the root) and exceeds it by
// (sqrt(x) - r)^2 / 2r < 4^k / (a 2^(k+1)) <= 2^(k-1) / 2^31 <= 1, so floor(N)
// is floor(sqrt(x)) or one above it, and one exact square settles which. The
// step is one 64-bit division: x - r^2 = (top - a^2) 4^k + low with
// top - a^2 <= 2a < 2^33, so floor((x - r^2) / 2^(k+1)) = (top - a^2) 2^(k-1)
// + floor(low / 2^(k+1)) is below 2^64, and floor(N) - r is its quotient by a.
constexpr RootRemainder squareRootWithRemainder(wide::UInt128 x) {
  if (x.high == 0) {
    const std::uint64_t root = squareRootFloor(x.low);
    return {root, {0, x.low - root * root}};
  }
  const int bits = 128 - compiler::leadingZeros(x.high);
  const auto k = static_cast<unsigned>((bits - 63) / 2);  // 1..32
  const unsigned shift = 2 * k;
  const std::uint64_t top = shift == 64 ? x.high : (x.high << (64 - shift)) | (x.low >> shift);
  const std::uint64_t low = shift == 64 ? x.low : x.low & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t a = squareRootFloor(top);
  const std::uint64_t halfResidual = ((top - a * a) << (k - 1)) | (low >> (k + 1));
  std::uint64_t root = (a << k) + halfResidual / a;
  // floor(N) = 2^64 wraps: the root is 2^64 - 1.
  if (root < (a << k)) root = ~std::uint64_t{0};
  // The step lands one above the root about as often as not when k is large
  // (the software unit's roots, k = 32), so the step down is taken without a
  // branch, its square from the one product: (r - 1)^2 = r^2 - r - (r - 1).
  const wide::UInt128 square = wide::multiply(root, root);
  const wide::UInt128 lower = wide::subtract(wide::subtract(square, {0, root}), {0, root - 1});
  const bool over = x < square;
  return {root - (over ? 1u : 0u), wide::subtract(x, over ? lower : square)};
}

// floor(sqrt(x)) and a reciprocal of it, for x in [2^64, 2^88): the plane lengths' sums (below
// 2^81: two squares of differences below 2^40, 32-bit coordinates scaled by 256) with room to
// spare. No division and, past the top word's estimate, no 128-bit arithmetic: every quantity below
// lives in the low word.
//
// x = n 4^k + low with n = floor(x / 4^k) in [2^62, 2^64), k = 1..12, so
// sqrt(n) 2^k <= sqrt(x) < sqrt(n + 1) 2^k < (sqrt(n) + 2^-32) 2^k. With a
// the estimate of sqrt(n) (within a unit of floor(sqrt(n))), the start
// R = (a - 1) 2^k lies at most sqrt(x) and less than (3 + 2^-32) 2^k below
// it. Newton's step N = R + (x - R^2) / 2R:
//   - its residual x - R^2 < (3 + 2^-32) 2^k 2 sqrt(x) < 2^(2k+35) <= 2^59:
//     exact as the low words' difference, and below 2^33 once shifted by
//     2k + 2, so that its product with y (< 2^31) fits;
//   - the tangent from below lands at or above the root, by
//     (sqrt(x) - R)^2 / 2R < 9.01 4^k / (2^32 2^k) <= 2^(k-28.8) < 2^-16;
//   - its quotient is taken as residual y 2^-(63+k): y 2^-(63+k) is at most
//     1 / (2 sqrt(n) 2^k) <= 1/2R, and at least 1/2R (1 - 2^-17)(1 - 3 2^-31),
//     so on the step (below 3.0001 2^k <= 12289) it loses less than 0.1,
//     the shifts less than 1 + 2^(k-30).
// So r = R + step is in (sqrt(x) - 1.1, sqrt(x) + 2^-16]: floor(sqrt(x)) or
// one either side of it. One exact square settles which: x - r^2 lies in
// [-(2r + 1), 4r] (|x - r^2| < 2^47), so it is exact as the low words'
// difference read as a signed word; r^2 > x steps down, x - r^2 > 2r (that
// is, (r + 1)^2 <= x) steps up, neither both.
//
// The reciprocal comes along for a quotient by the root without a division
// (the whole degree's first guess): y - 1 with shift k, below 1/root as
// (y - 1) 2^-(62+k) <= 2^-k (1/sqrt(n) - 2^-62) < 1 / ((sqrt(n) + 2^-32) 2^k)
// (the two sides differ by 2^-32 / n < 2^-94 before the 2^-62), and the root
// is below (sqrt(n) + 2^-32) 2^k; it is also above (1 - 2^-16) / root.
struct RootReciprocal {
  std::uint64_t root;        // floor(sqrt(x))
  std::uint64_t reciprocal;  // reciprocal 2^-(62 + shift) < 1 / root, below 2^31
  unsigned shift;            // 1..12
};

constexpr RootReciprocal squareRootAndReciprocal(wide::UInt128 x) {
  const auto k = static_cast<unsigned>((64 - compiler::leadingZeros(x.high) + 1) / 2);  // 1..12
  const unsigned shift = 2 * k;
  const std::uint64_t n = (x.high << (64 - shift)) | (x.low >> shift);
  const detail::RootEstimate estimate = detail::estimateRootAndReciprocal(n);
  const std::uint64_t start = (estimate.root - 1) << k;
  const std::uint64_t residual = x.low - start * start;
  const std::uint64_t r = start + (((residual >> (shift + 2)) * estimate.reciprocal) >> (61 - k));
  const auto difference = static_cast<std::int64_t>(x.low - r * r);
  const auto twice = static_cast<std::int64_t>(2 * r);
  return {r - (difference < 0 ? 1u : 0u) + (difference > twice ? 1u : 0u), estimate.reciprocal - 1,
          k};
}

// Whether squareRootAndReciprocal takes x: 2^64 <= x < 2^88.
constexpr bool rootHasReciprocal(wide::UInt128 x) {
  return x.high != 0 && x.high < (std::uint64_t{1} << 24);
}

// floor(sqrt(x)) of a 128-bit word: the sums of the plane lengths (below
// 2^81) by the step without a division, wider words with their remainder.
constexpr std::uint64_t squareRootFloor(wide::UInt128 x) {
  if (x.high == 0) return squareRootFloor(x.low);
  if (rootHasReciprocal(x)) return squareRootAndReciprocal(x).root;
  return squareRootWithRemainder(x).root;
}

}  // namespace angles::integer

#endif  // ANGLES_INTEGER_ROOT_H
