// The wide integers of src/angles/wide/, each path of each against a
// definition: the integer square roots (r = floor(sqrt(x)) exactly when
// r^2 <= x < (r + 1)^2, checked on exact 128-bit squares or, for 128-bit
// words, on the square and the remainder added back; and over a whole range
// against a walk that counts the roots up one perfect square at a time), the
// full product against shift and add, and the 128/64 division against its
// product added back. The products and the division are checked on both paths
// in every build, the compiler's 128-bit type and the 32-bit limbs.
#include "src/angles/wide/integer_root.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "src/angles/wide/wide_division.h"
#include "src/angles/wide/wide_unsigned.h"

namespace angles::integer {
namespace {

using wide::UInt128;

bool operator==(UInt128 a, UInt128 b) { return a.high == b.high && a.low == b.low; }

// r^2 <= x < (r + 1)^2 for a 64-bit word, on 128-bit squares.
bool isFloorRoot(std::uint64_t x, std::uint64_t r) {
  const UInt128 value{0, x};
  return wide::multiply(r, r) <= value && value < wide::multiply(r + 1, r + 1);
}

// The same for a 128-bit word; (r + 1)^2 overflows 128 bits only for
// r = 2^64 - 1, whose square is at most every larger word.
bool isFloorRoot(UInt128 x, std::uint64_t r) {
  if (!(wide::multiply(r, r) <= x)) return false;
  return r == ~std::uint64_t{0} || x < wide::multiply(r + 1, r + 1);
}

// The root with its remainder: the floor root, and x - r^2 given exactly
// (at most 2r, whatever the root, or the root could not be the floor).
bool isFloorRootWithRemainder(UInt128 x) {
  const RootRemainder got = squareRootWithRemainder(x);
  return isFloorRoot(x, got.root) &&
         wide::add(wide::multiply(got.root, got.root), got.remainder) == x &&
         got.remainder <= UInt128{got.root >> 63, got.root << 1} && squareRootFloor(x) == got.root;
}

// Every word below 2^22, against the root counted up at each perfect square:
// the small sums of the small domain's unscaled lengths and all their roots.
TEST(IntegerRoot, EveryWordOfARange) {
  std::uint64_t root = 0;
  for (std::uint64_t x = 0; x < (std::uint64_t{1} << 22); ++x) {
    if ((root + 1) * (root + 1) == x) ++root;
    ASSERT_EQ(squareRootFloor(x), root) << x;
  }
}

// The squares r^2 and their neighbours r^2 - 1 and (r + 1)^2 - 1, where an
// estimate one off shows, for roots of every width up to the largest
// (2^32 - 1, whose (r + 1)^2 - 1 is the largest word), and every root just
// below 2^32 and above 2^31.
TEST(IntegerRoot, AroundPerfectSquares) {
  std::vector<std::uint64_t> roots;
  for (int k = 1; k <= 32; ++k) {
    const std::uint64_t top = std::uint64_t{1} << (k - 1);
    roots.insert(roots.end(), {top, top + 1, (top << 1) - 1, top + (top >> 1)});
  }
  for (std::uint64_t r = 0xFFFFFFFFu; r > 0xFFFFFFFFu - 4096; --r) roots.push_back(r);
  for (std::uint64_t r = 0x80000000u; r < 0x80000000u + 4096; ++r) roots.push_back(r);
  for (const std::uint64_t r : roots) {
    const std::uint64_t square = r * r;
    EXPECT_EQ(squareRootFloor(square), r) << r;
    EXPECT_EQ(squareRootFloor(square - 1), r - 1) << r;
    EXPECT_EQ(squareRootFloor(square + 2 * r), r) << r;  // (r + 1)^2 - 1
  }
}

// Random words of every width, and the sums of two squares that the plane
// lengths take (up to 2^81, in 128 bits), checked by the definition.
TEST(IntegerRoot, RandomWordsOfEveryWidth) {
  std::mt19937_64 random(20240611u);
  for (int width = 1; width <= 64; ++width) {
    for (int k = 0; k < 2000; ++k) {
      const std::uint64_t x = random() >> (64 - width);
      ASSERT_TRUE(isFloorRoot(x, squareRootFloor(x))) << x;
    }
  }
  for (int width = 1; width <= 64; ++width) {
    for (int k = 0; k < 500; ++k) {
      const std::uint64_t high = random() >> (64 - width);
      const UInt128 x{high, random()};
      ASSERT_TRUE(isFloorRootWithRemainder(x)) << x.high << ":" << x.low;
    }
  }
  for (int k = 0; k < 20000; ++k) {
    const std::uint64_t side = random() >> 23;  // below 2^41
    const std::uint64_t z = random() >> 23;
    const UInt128 sum = wide::add(wide::multiply(side, side), wide::multiply(z, z));
    ASSERT_TRUE(isFloorRootWithRemainder(sum)) << side << ", " << z;
  }
}

// The 128-bit words at the ends: squares of 2^64 - 1 and of roots just
// above 2^32 (the first words beyond 64 bits), with their neighbours.
TEST(IntegerRoot, WideSquaresAndNeighbours) {
  const std::uint64_t roots[] = {~std::uint64_t{0},      ~std::uint64_t{0} - 1,
                                 std::uint64_t{1} << 32, (std::uint64_t{1} << 32) + 1,
                                 std::uint64_t{1} << 40, (std::uint64_t{1} << 41) - 1,
                                 0xB504F333F9DE6484u};
  for (const std::uint64_t r : roots) {
    const UInt128 square = wide::multiply(r, r);
    const UInt128 below = square.low != 0 ? UInt128{square.high, square.low - 1}
                                          : UInt128{square.high - 1, ~std::uint64_t{0}};
    EXPECT_EQ(squareRootFloor(square), r) << r;
    EXPECT_EQ(squareRootFloor(below), r - 1) << r;
  }
  const UInt128 largest{~std::uint64_t{0}, ~std::uint64_t{0}};
  EXPECT_EQ(squareRootFloor(largest), ~std::uint64_t{0});
  EXPECT_TRUE(isFloorRootWithRemainder(largest));
}

// The one Newton step of words past 64 bits: squares, their neighbours
// r^2 - 1, r^2 + 1 and (r + 1)^2 - 1, for roots of every width from 33 bits
// (the first words past 64 bits) to 64 (the software unit's roots, of words
// from 2^126 up, where the step lands above the root about as often as not),
// at each width's ends and at random.
TEST(IntegerRoot, SquaresAndNeighboursPastSixtyFourBits) {
  std::mt19937_64 random(94u);
  std::vector<std::uint64_t> roots;
  for (int width = 33; width <= 64; ++width) {
    const std::uint64_t top = std::uint64_t{1} << (width - 1);
    roots.insert(roots.end(), {top, top + 1, top + (top - 1), top + (top - 2)});
    for (int k = 0; k < 2000; ++k) roots.push_back(top | (random() >> (65 - width)));
  }
  for (const std::uint64_t r : roots) {
    const UInt128 square = wide::multiply(r, r);
    const UInt128 one{0, 1};
    const UInt128 lastBelowNext = wide::add(square, UInt128{r >> 63, r << 1});  // (r + 1)^2 - 1
    const UInt128 neighbours[] = {square, wide::subtract(square, one), wide::add(square, one),
                                  lastBelowNext};
    for (const UInt128& x : neighbours) {
      ASSERT_TRUE(isFloorRootWithRemainder(x)) << r << " " << x.high << ":" << x.low;
    }
    EXPECT_EQ(squareRootFloor(square), r) << r;
    EXPECT_EQ(squareRootFloor(wide::subtract(square, one)), r - 1) << r;
    EXPECT_EQ(squareRootFloor(lastBelowNext), r) << r;
  }
}

// The root without a division of words in [2^64, 2^88) and its reciprocal:
// the root by the definition, and reciprocal 2^-(62 + shift) in
// [(1 - 2^-16) / root, 1 / root), both sides exact in 128 bits.
::testing::AssertionResult isRootWithReciprocal(UInt128 x) {
  if (!rootHasReciprocal(x)) return ::testing::AssertionFailure() << "not in [2^64, 2^88)";
  const RootReciprocal got = squareRootAndReciprocal(x);
  if (!isFloorRoot(x, got.root)) return ::testing::AssertionFailure() << "root " << got.root;
  if (squareRootFloor(x) != got.root) return ::testing::AssertionFailure() << "squareRootFloor";
  // reciprocal root < 2^(62 + shift), and reciprocal root 2^16 >= (2^16 - 1)
  // 2^(62 + shift); shift is 1..12, so every side fits 128 bits.
  const UInt128 product = wide::multiply(got.reciprocal, got.root);
  const int scale = 62 + static_cast<int>(got.shift);
  const UInt128 one = wide::shiftLeft({0, 1}, scale);
  const UInt128 lowest = wide::subtract(one, wide::shiftLeft({0, 1}, scale - 16));
  if (got.shift < 1 || got.shift > 12 || !(product < one) || product < lowest) {
    return ::testing::AssertionFailure()
           << "reciprocal " << got.reciprocal << " shift " << got.shift << " root " << got.root;
  }
  return ::testing::AssertionSuccess();
}

// r^2 - 1, r^2, r^2 + 1 and (r + 1)^2 - 1, where the one correction shows
// (the step lands one either side of the root), for the roots at both ends
// of every width from 33 bits (the first words past 2^64) to 44 (the words
// just below 2^88), around the largest plane sum (2^81, differences of 2^40
// both; of 32-bit coordinates, 2 (256 (2^32 - 1))^2) and at random, in each
// width and of two squares of differences below 2^40.
TEST(IntegerRoot, WithoutADivisionAroundPerfectSquares) {
  std::mt19937_64 random(20270103u);
  std::vector<std::uint64_t> roots;
  const auto window = [&roots](std::uint64_t first, std::uint64_t count) {
    for (std::uint64_t r = first; r < first + count; ++r) roots.push_back(r);
  };
  for (int width = 33; width <= 44; ++width) {
    const std::uint64_t top = std::uint64_t{1} << (width - 1);
    window(top, 3000);
    window((top << 1) - 3000, 3000);
    for (int k = 0; k < 3000; ++k) roots.push_back(top | (random() >> (65 - width)));
  }
  window(1482910400378u - 3000, 6000);  // sqrt(2^81) = 1482910400378.6
  const std::uint64_t largestSide = 256 * ((std::uint64_t{1} << 32) - 1);
  const UInt128 largestSum =
      wide::add(wide::multiply(largestSide, largestSide), wide::multiply(largestSide, largestSide));
  window(squareRootFloor(largestSum) - 3000, 6000);
  const UInt128 one{0, 1};
  for (const std::uint64_t r : roots) {
    const UInt128 square = wide::multiply(r, r);
    const UInt128 words[] = {wide::subtract(square, one), square, wide::add(square, one),
                             wide::add(square, UInt128{0, 2 * r})};
    for (const UInt128& x : words) {
      if (rootHasReciprocal(x)) {
        ASSERT_TRUE(isRootWithReciprocal(x)) << x.high << ":" << x.low;
      }
    }
  }
  ASSERT_TRUE(isRootWithReciprocal(largestSum));
  for (int k = 0; k < 100000; ++k) {
    const std::uint64_t side = random() >> 24;  // below 2^40
    const std::uint64_t z = random() >> 24;
    const UInt128 sum = wide::add(wide::multiply(side, side), wide::multiply(z, z));
    if (rootHasReciprocal(sum)) {
      ASSERT_TRUE(isRootWithReciprocal(sum)) << side << ", " << z;
    }
  }
  // The ends of the range itself.
  ASSERT_TRUE(isRootWithReciprocal({1, 0}));
  ASSERT_TRUE(isRootWithReciprocal({(std::uint64_t{1} << 24) - 1, ~std::uint64_t{0}}));
  EXPECT_FALSE(rootHasReciprocal({0, ~std::uint64_t{0}}));
  EXPECT_FALSE(rootHasReciprocal({std::uint64_t{1} << 24, 0}));
}

// The estimate's documented reach, a unit of sqrt(n) over [2^62, 2^64): a
// table or a step gone wrong still gives exact roots (the correction sees to
// that) but slowly, which only this shows.
TEST(IntegerRoot, EstimateWithinAUnit) {
  std::mt19937_64 random(7u);
  for (int k = 0; k < 200000; ++k) {
    const std::uint64_t n = random() | (std::uint64_t{1} << 62);
    const std::uint64_t n2 = n & ~(std::uint64_t{1} << 63);  // [2^62, 2^63) too
    for (const std::uint64_t x : {n, n2}) {
      const std::uint64_t estimate = detail::estimateRoot(x);
      const std::uint64_t root = detail::squareRootByBits(x);
      ASSERT_LE(estimate, root + 1) << x;
      ASSERT_GE(estimate + 1, root) << x;
    }
  }
}

// The 64x64 product by shift and add, one bit of b at a time: slow and
// obviously right.
UInt128 shiftAndAddProduct(std::uint64_t a, std::uint64_t b) {
  UInt128 product{0, 0};
  const UInt128 addend{0, a};
  for (int bit = 63; bit >= 0; --bit) {
    product = {(product.high << 1) | (product.low >> 63), product.low << 1};
    if (((b >> bit) & 1) != 0) product = wide::add(product, addend);
  }
  return product;
}

// A pseudo-random word stream (a linear congruential step, its top bits
// folded into the low ones).
struct Operands {
  std::uint64_t state = 0x243F6A8885A308D3u;
  std::uint64_t next() {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return state ^ (state >> 29);
  }
};

// The 64x64 product: multiply (the compiler's 128-bit type where there is
// one) and the 32-bit-limb path each give the words of the plain shift-and-add
// product, for the extreme operands and for random ones.
TEST(WideProduct, BothPathsGiveTheShiftAndAddProduct) {
  Operands operands;
  const std::uint64_t extremes[] = {
      0, 1, 0xFFFFFFFFu, 0x100000000u, 0x8000000000000000u, 0xFFFFFFFFFFFFFFFFu};
  for (int i = 0; i < 100000; ++i) {
    std::uint64_t a = operands.next();
    std::uint64_t b = (a << 7) | (a >> 57);
    if (i < 36) {
      a = extremes[i / 6];
      b = extremes[i % 6];
    }
    const UInt128 want = shiftAndAddProduct(a, b);
    ASSERT_TRUE(wide::multiply(a, b) == want) << std::hex << a << " * " << b;
    ASSERT_TRUE(wide::multiplyPortable(a, b) == want) << std::hex << a << " * " << b;
  }
}

// The 128/64 division of a normalised divisor: quotient and remainder are the
// division's exactly when q d + r is the dividend and r < d. Both paths, on
// the divisors at the ends (2^63 and 2^64 - 1; a top 32-bit digit of 2^31
// with the largest low digit, where the limbs' digit estimates are most
// often too large; the largest top digit over a zero one) and random ones,
// with the high word at its ends (0, d - 1), at half of d and random below d.
TEST(WideDivision, BothPathsGiveQuotientAndRemainder) {
  Operands operands;
  std::vector<std::uint64_t> divisors = {std::uint64_t{1} << 63, ~std::uint64_t{0},
                                         0x80000000FFFFFFFFu, 0x8000000100000000u,
                                         0xFFFFFFFF00000000u};
  for (int i = 0; i < 20000; ++i) divisors.push_back(operands.next() | (std::uint64_t{1} << 63));
  for (const std::uint64_t d : divisors) {
    const std::uint64_t highs[] = {0, d - 1, operands.next() % d, d >> 1};
    for (const std::uint64_t high : highs) {
      for (const std::uint64_t low : {std::uint64_t{0}, ~std::uint64_t{0}, operands.next()}) {
        const UInt128 dividend{high, low};
        for (const wide::QuotientRemainder got :
             {wide::divideNormalized(dividend, d), wide::divideNormalizedPortable(dividend, d)}) {
          const UInt128 back =
              wide::add(wide::multiply(got.quotient, d), UInt128{0, got.remainder});
          ASSERT_TRUE(back == dividend && got.remainder < d)
              << std::hex << high << ":" << low << " / " << d;
        }
      }
    }
  }
}

}  // namespace
}  // namespace angles::integer
