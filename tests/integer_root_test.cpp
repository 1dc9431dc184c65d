// The integer square roots of angles/integer_root.h against the definition:
// r = floor(sqrt(x)) exactly when r^2 <= x < (r + 1)^2, checked on exact
// 128-bit (or, for 128-bit words, 256-bit) squares; and over a whole range
// against a walk that counts the roots up one perfect square at a time.
#include "src/angles/wide/integer_root.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "src/angles/wide/wide_unsigned.h"

namespace angles::integer {
namespace {

using wide::UInt128;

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
      ASSERT_TRUE(isFloorRoot(x, squareRootFloor(x))) << x.high << ":" << x.low;
    }
  }
  for (int k = 0; k < 20000; ++k) {
    const std::uint64_t side = random() >> 23;  // below 2^41
    const std::uint64_t z = random() >> 23;
    const UInt128 sum = wide::add(wide::multiply(side, side), wide::multiply(z, z));
    ASSERT_TRUE(isFloorRoot(sum, squareRootFloor(sum))) << side << ", " << z;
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
}

// The one Newton step of words up to 2^94 (roots up to 2^47) and the bit
// walk above it: squares, their neighbours r^2 - 1, r^2 + 1 and (r + 1)^2 - 1,
// for roots of every width from 33 bits (the first words past 64 bits) to 48
// (past the step's reach), at each width's ends and at random.
TEST(IntegerRoot, SquaresAndNeighboursPastSixtyFourBits) {
  std::mt19937_64 random(94u);
  std::vector<std::uint64_t> roots;
  for (int width = 33; width <= 48; ++width) {
    const std::uint64_t top = std::uint64_t{1} << (width - 1);
    roots.insert(roots.end(), {top, top + 1, (top << 1) - 1, (top << 1) - 2});
    for (int k = 0; k < 2000; ++k) roots.push_back(top | (random() >> (65 - width)));
  }
  for (const std::uint64_t r : roots) {
    const UInt128 square = wide::multiply(r, r);
    const UInt128 one{0, 1};
    const UInt128 neighbours[] = {square, UInt128{square.high, square.low - 1},
                                  wide::add(square, one), wide::add(square, UInt128{0, 2 * r})};
    for (const UInt128& x : neighbours) {
      ASSERT_TRUE(isFloorRoot(x, squareRootFloor(x))) << r << " " << x.high << ":" << x.low;
    }
    EXPECT_EQ(squareRootFloor(square), r) << r;
    EXPECT_EQ(squareRootFloor(wide::add(square, UInt128{0, 2 * r})), r) << r;
  }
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

}  // namespace
}  // namespace angles::integer
