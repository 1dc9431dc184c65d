// The extended-precision functions against MPFR: the table constants
// re-derived, the unit's roundings, and how close the arcsine and arccosine
// come to the true functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "mpfr_oracle.h"
#include "test_fpu.h"

namespace angles {
namespace {

using namespace values;

// A finite value's nearest double, from its fields (for tolerances only).
double approximately(Extended x) {
  const double magnitude =
      std::ldexp(static_cast<double>(x.significand()), (x.signExponent() & 0x7FFF) - 16383 - 63);
  return (x.signExponent() & 0x8000) != 0 ? -magnitude : magnitude;
}

class ExtendedMath : public testing::Test {
 protected:
  FloatingPointScope fpu_;
};

// The table constants are re-derived independently: pi rounded to nearest,
// and the degrees-per-radian quotient rounded once.
TEST_F(ExtendedMath, ConstantsAgreeWithTheOracle) {
  EXPECT_EQ(oracle::roundedPi(), kPi);
  EXPECT_EQ(oracle::roundedQuotient(k180, kPi), kDegreesPerRadian);
  EXPECT_EQ(radiansToDegrees(kOne), kDegreesPerRadian);
}

// 7 * 180 / pi, rounded after each step, differs from radiansToDegrees(7)
// in the last bit: the bit test of radiansToDegrees(7) tells the orders apart.
TEST_F(ExtendedMath, TheOtherOrderRoundsDifferently) {
  EXPECT_EQ(oracle::roundedQuotient(oracle::roundedProduct(k7, k180), kPi),
            bits(0x4007, 0xC88904B8BA4DC60Au));
  EXPECT_EQ(radiansToDegrees(k7), bits(0x4007, 0xC88904B8BA4DC60Bu));
}

// arcSine and arcCosine are as close to the true functions as their formulas
// allow: a few units of 2^-63, plus what the rounding of x * x costs where the
// arcsine is steep (an error of 2^-64 in x * x moves the result by about
// 2^-64 / sqrt(1 - x^2)). The arctangent alone is within one unit. A formula
// out of order or a wrong constant misses these bounds by far.
TEST_F(ExtendedMath, CloseToTheTrueFunctions) {
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  double worstTangent = 0;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    // x spread over [-1, 1] in 2^-62 steps, then the edges and near them
    const std::int64_t numerator = static_cast<std::int64_t>(state >> 1) - (std::int64_t{1} << 62);
    Extended x = unit::divide(unit::fromInt64(numerator), unit::fromInt64(std::int64_t{1} << 62));
    if (i >= 1 && i < 63)
      x = unit::subtract(kOne, unit::divide(kOne, unit::fromInt64(std::int64_t{1} << i)));
    const double magnitude = std::fabs(approximately(x));
    const double allowed = 4.0 + 1.0 / std::sqrt(std::max(1.0 - magnitude * magnitude, 0x1p-126));
    SCOPED_TRACE(hexBits(x));
    EXPECT_LE(oracle::arcSineError(x, arcSine(x)), allowed);
    EXPECT_LE(oracle::arcCosineError(x, arcCosine(x)), allowed);
    worstTangent = std::max(worstTangent, oracle::arcTangentError(x, unit::arcTangentOverOne(x)));
  }
  EXPECT_LE(worstTangent, 1.0);
}

// The unit's basic operations round exactly as MPFR at 64 bits does.
TEST_F(ExtendedMath, UnitRoundsLikeTheOracle) {
  std::uint64_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const Extended a = unit::fromInt64(static_cast<std::int64_t>(state >> 2) + 1);
    state = state * 6364136223846793005u + 1442695040888963407u;
    const Extended b = unit::fromInt64(static_cast<std::int64_t>(state >> 20) + 1);
    ASSERT_EQ(unit::divide(a, b), oracle::roundedQuotient(a, b))
        << hexBits(a) << " / " << hexBits(b);
    ASSERT_EQ(unit::multiply(a, b), oracle::roundedProduct(a, b));
    ASSERT_EQ(unit::squareRoot(a), oracle::roundedSquareRoot(a));
  }
}

}  // namespace
}  // namespace angles
