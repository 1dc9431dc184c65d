// The whole degree of a plane, trunc((180 / pi) acos(z / distance)), decided
// on exact integers where that is provably what the 80-bit sequence of
// extended_math.cpp gives, and left to that sequence everywhere else.
//
// Why it can be decided without the sequence. D(r) = (180 / pi) acos(r) falls
// as r rises, so trunc(D(r)) = k exactly when cos((k + 1) deg) < r <= cos(k deg).
// The sequence does not compute D(ratio) exactly, but (below) its degree value
// G is D(r~) for an r~ within m = 2^-59 of the exact quotient q = z / distance.
// So when q lies more than m inside (cos((k + 1) deg), cos(k deg)), r~ lies
// inside too and trunc(G) = k, whatever the last bits of the sequence were.
// Near a boundary (and at the exact ratios 0, +-1/2, +-1, which sit on one)
// the sequence itself decides.
//
// The comparisons. With c = |z| <= distance < 2^42 and the cosines held as
// t_k = cos(k deg) 2^62 rounded to nearest (within 2^-63, degree_thresholds.h),
// q > cos(j deg) + m is tested as c 2^62 > distance (t_j + kMarginUnits),
// and q < cos(j deg) - m as c 2^62 < distance (t_j - kMarginUnits): those 9
// units of 2^-62 are m (kBoundUnits, 8) plus the rounding of t_j (half a
// unit), rounded up to a whole unit. Every product is below
// 2^104 and exact in 128 bits. A negative z is its mirror image:
// D(-r) = 180 - D(r), so away from the integers trunc(D(-r)) = 179 - trunc(D(r)).
//
// The error budget is the bound's namespace below: each term of it a
// constant, with the reasoning that bounds it, and their sum checked against
// m at compile time. whole_degree_test measures the largest |r~ - q| over
// planes built next to every boundary with MPFR and checks it against m. G is
// in [0, 180] (acos of x >= 0 and h + m <= pi_x), so r~ is in [-1, 1], and for
// x <= 1 near 1 (k = 0) no upper test is needed: r~ > cos(1 deg) already
// gives 0 <= G < 1.
//
// Only under the program's control word: the sequence under another word
// rounds otherwise, and then it alone decides (directionAngle's check).
#ifndef ANGLES_WHOLE_DEGREE_H
#define ANGLES_WHOLE_DEGREE_H

#include <cstdint>

#include "src/angles/degree_thresholds.h"
#include "src/angles/wide/wide_unsigned.h"

namespace angles::detail {

// The bound m and its budget. Let x be the rounded ratio, theta the
// sequence's arc cosine, G = round(theta K) its degree value, K =
// round(180 / pi_x) and pi_x the unit's pi (5.1e-20, 0.94 u, above pi). Define
// r~ = cos(G pi / 180); then G = D(r~) exactly, and
//   |r~ - q| <= |q - x| + |x - cos(theta)| + |cos(theta) - r~|,
// where a change of an angle by e changes its cosine by at most
// |e| (|e| + sin of the angle). Every term is in hundredths of u = 2^-64 (the
// unit roundoff of a 64-bit significand), rounded up, and to first order:
// the second-order terms are below 2^-120, far inside the room m keeps.
// Every term, the sums against m and the margin are also proved by machine
// from these constants (proofs/, run by tests/check_proofs.sh).
namespace bound {

inline constexpr std::uint64_t kPerU = 100;
// A unit of t_k, 2^-62, is 4 u.
inline constexpr std::uint64_t kPerUnit = kPerU << (64 - kCosineFractionBits);

// |q - x|: the ratio rounded once, at most u |q| <= u.
inline constexpr std::uint64_t kRatio = 100;

// |cos(theta) - r~|: G pi / 180 = theta (1 + rho), with |rho| at most pi_x
// against pi, K's rounding and the product's, and theta sin(theta) <= 1.82
// on [0, pi] (its largest value, at theta = 2.03, is 1.8197).
inline constexpr std::uint64_t kPiOffPi = 30;  // 5.1e-20 / pi = 0.3 u relative
inline constexpr std::uint64_t kDegreesPerRadianRounding = 100;
inline constexpr std::uint64_t kDegreesProductRounding = 100;
inline constexpr std::uint64_t kAngleTimesSine = 182;  // hundredths of 1
inline constexpr std::uint64_t kDegrees = 420;
static_assert((kPiOffPi + kDegreesPerRadianRounding + kDegreesProductRounding) * kAngleTimesSine <=
                  kDegrees * 100,
              "the degrees' term holds its relative error times theta sin(theta)");

// |x - cos(theta)| takes one of three branches of arcCosine.
//
// |x| < 1/2: t = x / sqrt(1 - x^2) carries 8/3 u relative (product,
// difference with 1 (x^2 / (1 - x^2) <= 1/3), root, quotient), which moves
// atan by at most 8/3 u |t| / (1 + t^2) < 8/3 u sqrt(3) / 4 = 1.155 u (|t| <
// 1/sqrt(3)); the arctangent's own error is below one unit in its last place,
// u for |a| < 1; h = pi_x / 2 is 0.47 u off; h - a in (1.04, 2.1) rounds by at
// most 2 u. theta is within their sum of acos(x), so cos(theta) is within as
// much of x (the slope of cos is at most 1).
inline constexpr std::uint64_t kSmallQuotient = 116;
inline constexpr std::uint64_t kSmallArcTangent = 100;
inline constexpr std::uint64_t kHalfPiOff = 47;
inline constexpr std::uint64_t kSmallDifference = 200;
inline constexpr std::uint64_t kSmallBranch = 464;
static_assert(3 * kSmallQuotient * 3 * kSmallQuotient >= std::uint64_t{200} * 200 * 3,
              "the quotient's term is at least 8/3 sqrt(3) / 4 = 200 / sqrt(3) hundredths");
static_assert(kSmallQuotient + kSmallArcTangent + kHalfPiOff + kSmallDifference <= kSmallBranch,
              "the small branch holds its parts");

// 1/2 <= x <= 1: the steps give U = 1/x^2 - 1 with an absolute error of at
// most 2 u / x^2 (product, reciprocal) plus 2 u for the difference when
// 1/p > 2 (below 2 it is exact); U is exactly 1/x1^2 - 1 for
// x1 = (1 + U)^-1/2, and |x1 - x| <= half the error of U times x^3, which is
// u x + u x^3 <= 1.07 u below x = 1/sqrt(2) and u x above it. This is the
// cancellation next to x = 1: the forward error of the angle there is large,
// but it is all in x1, and the root of 1 - x^2 in the slope of acos takes it
// back. From x1 on, with s = sqrt(U): the root's rounding moves atan by
// u s / (1 + s^2) <= u/2, the arctangent errs by below 2 u a (one unit in its
// last place) with a <= atan(sqrt(3)) = pi/3, m = h - a rounds by u, and
// h - m is exact (Sterbenz) for m >= h/2, else rounds by u; h cancels.
inline constexpr std::uint64_t kCancelledRatio = 107;
inline constexpr std::uint64_t kRootRounding = 50;
inline constexpr std::uint64_t kWideArcTangent = 210;
inline constexpr std::uint64_t kComplementRounding = 100;
inline constexpr std::uint64_t kPositiveDifference = 100;
inline constexpr std::uint64_t kPositiveBranch = 570;
static_assert(2 * kCancelledRatio * kCancelledRatio >= std::uint64_t{150} * 150,
              "the cancelled ratio's term is at least 1.5 / sqrt(2) u");
static_assert(3 * kWideArcTangent * 10000 >= std::uint64_t{2} * 100 * 31416,
              "the arctangent's term is at least 2 u pi/3 (pi below 3.1416)");
static_assert(kCancelledRatio + kRootRounding + kWideArcTangent + kComplementRounding +
                      kPositiveDifference <=
                  kPositiveBranch,
              "the positive branch holds its parts");

// -1 <= x <= -1/2: the same, with h + m in (2.09, pi) rounding by 2 u and
// pi_x not cancelling (twice h's 0.47 u), while theta sin(theta) <= 1.82 as
// above.
inline constexpr std::uint64_t kNegativeSum = 200;
inline constexpr std::uint64_t kPiOff = 2 * kHalfPiOff;
inline constexpr std::uint64_t kNegativeBranch = 770;
static_assert(kCancelledRatio + kRootRounding + kWideArcTangent + kComplementRounding +
                      kNegativeSum + kPiOff <=
                  kNegativeBranch,
              "the negative branch holds its parts");

inline constexpr std::uint64_t kArcCosine =
    kSmallBranch > kPositiveBranch
        ? (kSmallBranch > kNegativeBranch ? kSmallBranch : kNegativeBranch)
        : (kPositiveBranch > kNegativeBranch ? kPositiveBranch : kNegativeBranch);

// t_k = cos(k deg) 2^62 rounded to nearest (degree_thresholds.h): within
// half a unit of 2^-62, which the margin adds to m.
inline constexpr std::uint64_t kCosineRounding = kPerUnit / 2;

// The largest sum, 12.9 u, below 2^-60.
inline constexpr std::uint64_t kBudget = kRatio + kDegrees + kArcCosine;
static_assert(kBudget < 16 * kPerU, "the budget is below 2^-60");

}  // namespace bound

// m = 2^-59 in units of 2^-62: twice the budget, room for a factor of two.
inline constexpr std::uint64_t kBoundUnits = 8;
static_assert(2 * bound::kBudget <= kBoundUnits * bound::kPerUnit, "m holds the budget twice over");

// The margin used: m plus the rounding of t_k, in whole units.
inline constexpr std::uint64_t kMarginUnits = kBoundUnits + 1;
static_assert(kMarginUnits * bound::kPerUnit >=
                  kBoundUnits * bound::kPerUnit + bound::kCosineRounding,
              "the margin holds m and the rounding of t_k");

// The fast path decides only below this distance (every 32-bit move is
// below 2^41), so that every product fits 128 bits.
inline constexpr std::uint64_t kFastDistanceLimit = std::uint64_t{1} << 42;

// What fastWholeDegree gives where the sequence must decide.
inline constexpr std::int32_t kStepAside = -1;

// The first guess of j = max{k : t_k >= q 2^62} for q in [i, i + 1) / 4096:
// the j of the bucket's lower end, so that the true j is never above it.
inline constexpr int kGuessBits = 12;
struct DegreeGuessTable {
  std::uint8_t entry[(1 << kGuessBits) + 1];
};

constexpr DegreeGuessTable makeDegreeGuessTable() {
  DegreeGuessTable table{};
  int j = 89;  // q > 0 here, so j <= 89
  for (std::uint64_t i = 0; i <= (std::uint64_t{1} << kGuessBits); ++i) {
    const std::uint64_t low = i << (kCosineFractionBits - kGuessBits);
    while (j > 0 && kCosineOfDegree[j] < low) --j;
    table.entry[i] = static_cast<std::uint8_t>(j);
  }
  return table;
}

inline constexpr DegreeGuessTable kDegreeGuess = makeDegreeGuessTable();

// A reciprocal of the distance from below, factor 2^-(62 + shift) <
// 1 / distance (a wide plane length's root brings one: integer_root.h), for
// the first guess without a division; a factor of 0 for none.
struct DistanceReciprocal {
  std::uint64_t factor;  // below 2^31
  unsigned shift;        // |z| < 2^(32 + shift)
};

// The bucket of the first guess: floor(4096 q), or, from a reciprocal, at
// most that and at worst one below it (when it is at least (1 - 2^-16) /
// distance), whose j is then no smaller: the guess stays at or above the
// true j, only perhaps a step further from it.
inline std::uint64_t guessBucket(std::uint64_t c, std::uint64_t distance, DistanceReciprocal r) {
  if (r.factor == 0) return (c << kGuessBits) / distance;
  return ((c >> r.shift) * r.factor) >> (kCosineFractionBits - kGuessBits);
}

// With the products from 32-bit limbs (WebAssembly, the portable build) the
// function below grows past what the compilers inline on their own, and a
// call for each plane of a wide move then costs a quarter of the move in
// WebAssembly; with native products they inline it unasked.
#if ANGLES_HAVE_NATIVE_WIDE_PRODUCT
#define ANGLES_WHOLE_DEGREE_INLINE inline
#else
#define ANGLES_WHOLE_DEGREE_INLINE ANGLES_ALWAYS_INLINE
#endif

// trunc(D(z / distance)), 0..180, where it is decided by the comparisons
// above; kStepAside where the 80-bit sequence must decide. Needs
// 0 < distance, |z| <= distance (every plane length is at least |z|).
//
// The sign of z is an integer, 0 or 1, that meets the work only at the end:
// random planes have either sign as often, and a branch on it (which the
// compilers make of an early `negative ? 180 : 0` when it is a bool) misses
// every other plane.
ANGLES_WHOLE_DEGREE_INLINE std::int32_t fastWholeDegree(std::int64_t z, std::uint64_t distance,
                                                        DistanceReciprocal reciprocal = {0, 0}) {
  if (distance >= kFastDistanceLimit) return kStepAside;
  const std::uint64_t sign = static_cast<std::uint64_t>(z) >> 63;
  const std::uint64_t c = (static_cast<std::uint64_t>(z) ^ (0 - sign)) + sign;  // |z|
  // The exact ratios the sequence is fixed at: acos(0) is half pi, whose
  // degrees are exactly 90; acos(1) = 0 and acos(-1) = pi, 180 degrees.
  if (c == 0) return 90;
  const std::uint64_t ends = sign * 180;
  if (c == distance) return static_cast<std::int32_t>(ends);
  const wide::UInt128 scaled{c >> (64 - kCosineFractionBits), c << kCosineFractionBits};
  std::uint64_t j = kDegreeGuess.entry[guessBucket(c, distance, reciprocal)];
  for (;;) {
    // Next to 1 the angle is below one degree whatever the last bits: no
    // upper boundary to keep away from.
    if ((j | sign) == 0) break;
    if (scaled < wide::multiply(distance, kCosineOfDegree[j] - kMarginUnits)) break;
    // Within the margin below cos(j deg), or above it: the guess was one
    // too high (never for j = 0, as q <= 1).
    if (scaled <= wide::multiply(distance, kCosineOfDegree[j])) return kStepAside;
    --j;
  }
  if (!(wide::multiply(distance, kCosineOfDegree[j + 1] + kMarginUnits) < scaled)) {
    return kStepAside;
  }
  // j, or 179 - j for a negative z, without a branch on the sign.
  return static_cast<std::int32_t>(j + sign * (179 - 2 * j));
}

// The engine's wide planes take a shorter road where doubles are quiet: the
// square of the ratio, w = fl(fl(c^2) / fl(fl(s^2) + fl(c^2))) for the
// plane's magnitudes s and c, with no root and no distance. With s, c <
// 2^41 (exact as doubles) and s^2 + c^2 = x >= 2^62, w is within 2^-51 of
// c^2 / x relative (four roundings to nearest, 2^-53 relative each), and
// c^2 / x within 2^-30 below q^2, q = c / distance with distance =
// floor(sqrt(x)) >= 2^31: x - distance^2 <= 2 distance gives q^2 - c^2 / x
// = c^2 (x - distance^2) / (distance^2 x) <= 2 / distance. Both, and their
// sum against the slack, are proved by machine (proofs/squares.g).
// So w more than 2^-29 (kRatioSlackUnits) inside the squares of the margins
// of degree j, (t_(j+1) + kMarginUnits)^2 and (t_j - kMarginUnits)^2 (in
// 2^-124), puts q inside those margins, where the comparisons of
// fastWholeDegree give j. The ratio decides those planes; the rest (within
// the slack of a margin, some one in 10^7 random planes, and the exact ends
// 0, 1 and -1) take the length and the comparisons as every other plane.
//
// It needs doubles of 53-bit significands rounded to nearest once per step
// (no excess precision) that do not trap on an inexact quotient and whose
// flags the caller does not see: the engine's DoubleArithmeticScope, on the
// targets where doubles are that (ANGLES_ENGINE_RATIO). A fused product and
// sum, where a compiler makes one, rounds once less.
#if (ANGLES_EXTENSIONS_GNU && defined(__x86_64__)) || defined(__wasm__)
#define ANGLES_ENGINE_RATIO 1
#else
#define ANGLES_ENGINE_RATIO 0
#endif

// The slack, 2^-29 in units of 2^-62: above 2^-30 + 2^-51.
inline constexpr std::uint64_t kRatioSlackUnits = std::uint64_t{1} << (kCosineFractionBits - 29);

// The acceptance bounds of degree j in squares, as doubles, each on the safe
// side: below <= (t_j - kMarginUnits)^2 2^-124 - slack and above >=
// (t_(j+1) + kMarginUnits)^2 2^-124 + slack; cosine, t_j^2 2^-124 to about
// 2^-53, only steers the walk to j.
struct RatioBounds {
  double cosine;
  double below;
  double above;
};

constexpr int bitLength(std::uint64_t v) {
  int n = 0;
  for (; v != 0; v >>= 1) ++n;
  return n;
}

// v to 53 significant bits, towards zero or away from it: exact as a double.
constexpr std::uint64_t toDoubleBits(std::uint64_t v, bool up) {
  const int drop = bitLength(v) > 53 ? bitLength(v) - 53 : 0;
  const std::uint64_t mask = (std::uint64_t{1} << drop) - 1;
  const std::uint64_t down = v & ~mask;
  return up && (v & mask) != 0 ? down + mask + 1 : down;
}

// t^2 2^-62 for t < 2^63, floored or raised to the next integer.
constexpr std::uint64_t squareInUnits(std::uint64_t t, bool up) {
  const wide::UInt128 square = wide::multiplyPortable(t, t);
  const std::uint64_t floor = (square.high << 2) | (square.low >> 62);
  return up && (square.low << 2) != 0 ? floor + 1 : floor;
}

inline constexpr double kUnitOfCosines = 1.0 / static_cast<double>(std::uint64_t{1} << 62);

struct RatioBoundTable {
  RatioBounds entry[90];
};

constexpr RatioBoundTable makeRatioBoundTable() {
  RatioBoundTable table{};
  for (int j = 0; j < 90; ++j) {
    const std::uint64_t below =
        squareInUnits(kCosineOfDegree[j] - kMarginUnits, false) - kRatioSlackUnits;
    const std::uint64_t above =
        squareInUnits(kCosineOfDegree[j + 1] + kMarginUnits, true) + kRatioSlackUnits;
    table.entry[j] = {
        static_cast<double>(toDoubleBits(squareInUnits(kCosineOfDegree[j], false), false)) *
            kUnitOfCosines,
        static_cast<double>(toDoubleBits(below, false)) * kUnitOfCosines,
        static_cast<double>(toDoubleBits(above, true)) * kUnitOfCosines};
  }
  return table;
}

inline constexpr RatioBoundTable kRatioBounds = makeRatioBoundTable();

// Every bound on its safe side, read back as an integer (exact: each is a
// double of at most 53 bits times a power of two), and a degree's interval
// not empty.
constexpr bool ratioBoundsAreSafe() {
  const double scale = static_cast<double>(std::uint64_t{1} << 62);
  for (int j = 0; j < 90; ++j) {
    const RatioBounds& b = kRatioBounds.entry[j];
    const auto below = static_cast<std::uint64_t>(b.below * scale);
    const auto above = static_cast<std::uint64_t>(b.above * scale);
    if (below + kRatioSlackUnits > squareInUnits(kCosineOfDegree[j] - kMarginUnits, false)) {
      return false;
    }
    if (above < squareInUnits(kCosineOfDegree[j + 1] + kMarginUnits, true) + kRatioSlackUnits) {
      return false;
    }
    if (!(b.above < b.below)) return false;
  }
  return true;
}
static_assert(ratioBoundsAreSafe(), "each bound of a square lies the slack inside its margin");

// The first j of the walk for w in [i, i + 1) / 4096: max{k : t_k^2 2^-124
// >= i / 4096} (the table's cosines), at or above where the walk stops.
struct SquareGuessTable {
  std::uint8_t entry[(1 << kGuessBits) + 1];
};

constexpr SquareGuessTable makeSquareGuessTable() {
  SquareGuessTable table{};
  int j = 89;
  for (std::uint64_t i = 0; i <= (std::uint64_t{1} << kGuessBits); ++i) {
    const double low = static_cast<double>(i) / (1 << kGuessBits);
    while (j > 0 && kRatioBounds.entry[j].cosine < low) --j;
    table.entry[i] = static_cast<std::uint8_t>(j);
  }
  return table;
}

inline constexpr SquareGuessTable kSquareGuess = makeSquareGuessTable();

// trunc(D(z / distance)) of the plane (side, z) where w decides it (above),
// kStepAside where the length and the comparisons must. Takes the
// magnitudes s = |side| and c = |z|, both below 2^41, the larger at least
// 2^31, and the sign of z (0 or 1); under doubles as ANGLES_ENGINE_RATIO
// needs.
ANGLES_ALWAYS_INLINE std::int32_t wholeDegreeFromSquares(std::uint64_t s, std::uint64_t c,
                                                         std::uint64_t sign) {
  const auto sd = static_cast<double>(static_cast<std::int64_t>(s));
  const auto cd = static_cast<double>(static_cast<std::int64_t>(c));
  const double cc = cd * cd;
  const double w = cc / (sd * sd + cc);  // in [0, 1]: the rounded sum is at least cc
  // floor(4096 w) (exact: a power of two) picks a first j at or above where
  // the walk down stops, at the latest at j = 0 (cosine 1, and w <= 1).
  std::uint64_t j = kSquareGuess.entry[static_cast<std::uint32_t>(w * (1 << kGuessBits))];
  while (w > kRatioBounds.entry[j].cosine) --j;
  const RatioBounds& bounds = kRatioBounds.entry[j];
  if (!(bounds.above < w && w < bounds.below)) return kStepAside;
  return static_cast<std::int32_t>(j + sign * (179 - 2 * j));
}

// The 80-bit sequence itself: trunc(radiansToDegrees(arcCosine(z /
// distance))), the ratio rounded once, under the control word in force.
std::int32_t extendedWholeDegree(std::int64_t z, std::int64_t distance);

}  // namespace angles::detail

#endif  // ANGLES_WHOLE_DEGREE_H
