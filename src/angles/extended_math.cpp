// Arcsine, arccosine, degrees and truncation on the extended unit. Each
// numbered step is one rounded operation, in the order that fixes the result.
#include "angles/extended_math.h"

#include "src/angles/unit/extended_unit.h"
#include "src/angles/wide/compiler_support.h"

namespace angles {

namespace {

constexpr Extended kOne = Extended::fromBits(0x3FFF, 0x8000000000000000u);
constexpr Extended kHalf = Extended::fromBits(0x3FFE, 0x8000000000000000u);
// 180 / pi, the quotient of 180 and the unit's pi rounded once to extended
// (57.29577951308232087665...), formed in advance: the same bits as dividing
// at every call, without the division.
constexpr Extended kDegreesPerRadian = Extended::fromBits(0x4004, 0xE52EE0D31E0FBDC3u);

// Kept out of line so that its return address is the point in arcSine at which
// the failure is raised; a report of an escaped failure shows that address
// (0 where the compiler cannot name it).
[[noreturn]] ANGLES_NOINLINE void raiseInvalidArgument() {
  throw einvalidargument(ANGLES_RETURN_ADDRESS());
}

// pi * 0.5 is exact: it only lowers the exponent.
Extended halfPi() { return unit::multiply(unit::loadPi(), kHalf); }

}  // namespace

void initFloatingPointControl() { unit::resetEnvironment(kControlWord); }

std::uint16_t currentControlWord() {
  return static_cast<std::uint16_t>(unit::readControlWord() & kControlWordFields);
}

Extended toExtended(std::int64_t value) { return unit::fromInt64(value); }

Extended arcSine(Extended x) {
  // The domain test comes before any arithmetic.
  if (!unit::magnitudeAtMost(x, kOne)) raiseInvalidArgument();

  if (unit::magnitudeBelow(x, kHalf)) {
    // |x| < 0.5: d >= 0.75, so the divisor s is at least 0.86.
    const Extended p = unit::multiply(x, x);
    const Extended d = unit::subtract(kOne, p);
    const Extended s = unit::squareRoot(d);
    const Extended t = unit::divide(x, s);
    return unit::arcTangentOverOne(t);
  }

  // 0.5 <= |x| <= 1: p in [0.25, 1], r in [1, 4], u in [0, 3]; u is never
  // negative because p <= 1 rounds to a reciprocal of at least 1.
  const Extended h = halfPi();
  const Extended p = unit::multiply(x, x);
  const Extended r = unit::divide(kOne, p);
  const Extended u = unit::subtract(r, kOne);
  const Extended s = unit::squareRoot(u);
  const Extended a = unit::arcTangentOverOne(s);
  const Extended m = unit::subtract(h, a);
  // x is never 0 on this branch; multiplying by +-1 is exact.
  const Extended sign = unit::fromInt64(unit::isNegative(x) ? -1 : 1);
  return unit::multiply(m, sign);
}

Extended arcCosine(Extended x) {
  const Extended a = arcSine(x);
  const Extended h = halfPi();
  return unit::subtract(h, a);
}

Extended radiansToDegrees(Extended x) {
  // The quotient is rounded first, then the product: two roundings, in this
  // order, are what makes radiansToDegrees(pi / 2) exactly 90.
  return unit::multiply(x, kDegreesPerRadian);
}

std::int64_t truncateToInteger(Extended x) { return unit::convertTowardZero(x); }

}  // namespace angles
