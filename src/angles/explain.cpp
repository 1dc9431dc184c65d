// The explanation of a move: the steps of directionAngle and computeAngles
// taken one at a time, each value kept.
#include "angles/explain.h"

#include <cmath>
#include <cstring>

#include "angles/extended_math.h"
#include "angles/floating_point_scope.h"
#include "src/angles/digit_pairs.h"
#include "src/angles/double_arithmetic_scope.h"
#include "src/angles/engine/plane_angle_table.h"
#include "src/angles/plane_angles.h"
#include "src/angles/unit/extended_format.h"
#include "src/angles/unit/extended_unit.h"
#include "src/angles/wide/wide_unsigned.h"

namespace angles {

namespace {

// The decimal digits of a 128-bit word (below 2^81 here: 25 digits at most).
void formatWide(wide::UInt128 value, char* out) {
  char reversed[40];
  int count = 0;
  if (value.high == 0) {
    // Every sum of the box, and far beyond it: one word, two digits at a
    // time (the quotients by 100 are multiplications).
    std::uint64_t low = value.low;
    char* end = reversed + sizeof reversed;
    char* first = end;
    while (low >= 100) {
      first -= 2;
      std::memcpy(first, detail::digitPair(low % 100), 2);
      low /= 100;
    }
    if (low >= 10) {
      first -= 2;
      std::memcpy(first, detail::digitPair(low), 2);
    } else {
      *--first = static_cast<char>('0' + low);
    }
    const auto size = static_cast<std::size_t>(end - first);
    std::memcpy(out, first, size);
    out[size] = '\0';
    return;
  }
  // Long division of the two words by 10, on 32-bit pieces (no 128-bit type
  // on 32-bit x86).
  std::uint32_t piece[4] = {
      static_cast<std::uint32_t>(value.high >> 32), static_cast<std::uint32_t>(value.high),
      static_cast<std::uint32_t>(value.low >> 32), static_cast<std::uint32_t>(value.low)};
  do {
    std::uint64_t rest = 0;
    bool any = false;
    for (std::uint32_t& p : piece) {
      const std::uint64_t part = (rest << 32) | p;
      p = static_cast<std::uint32_t>(part / 10);
      rest = part % 10;
      any = any || p != 0;
    }
    reversed[count++] = static_cast<char>('0' + rest);
    if (!any) break;
  } while (true);
  while (count > 0) *out++ = reversed[--count];
  *out = '\0';
}

// The degrees' nearest whole degree and its distance from it, exactly: the
// value is significand 2^q, and the distance has the same 2^q as its unit.
void nearestDegree(Extended degrees, PlaneExplanation& plane) {
  const std::uint64_t significand = degrees.significand();
  const int q = format::lastPlaceExponent(degrees.signExponent());
  const bool negative = format::signBit(degrees.signExponent());
  std::uint64_t whole = 0;
  std::uint64_t fraction = significand;
  bool up = false;
  std::uint64_t offset = 0;
  if (significand == 0 || q >= 0) {
    // Zero, or a whole number (never one beyond 2^31 here).
    whole = q >= 0 && q < 64 ? significand << q : 0;
    offset = 0;
  } else if (q > -64) {
    whole = significand >> -q;
    fraction = significand & ((std::uint64_t{1} << -q) - 1);
    const std::uint64_t half = std::uint64_t{1} << (-q - 1);
    up = fraction >= half;
    offset = up ? (std::uint64_t{1} << -q) - fraction : fraction;
  } else if (q == -64) {
    // Below 1: 0 or 1 is nearest; 2^64 - fraction is 0 - fraction in 64 bits.
    up = fraction >= (std::uint64_t{1} << 63);
    offset = up ? 0 - fraction : fraction;
  } else {
    // Below 1/2: 0 is nearest.
    offset = fraction;
  }
  const std::uint64_t nearest = whole + (up ? 1 : 0);
  plane.nearest = static_cast<std::int32_t>(negative ? 0 - nearest : nearest);
  // degrees - nearest: the fraction when rounding down, less than nothing
  // when rounding up (the other way for a negative value).
  formatDyadicDecimal(up != negative && offset != 0, offset, q < 0 ? q : 0, plane.offset);
}

// The usual formula in doubles, under the library's environment for them
// (round to nearest, every exception masked), not the caller's: with the
// caller's rounding toward zero or down the formula can give another digit,
// and its unmasked precision exception would trap. Each step is stored to a
// volatile double inside the scope, the conversion's result to a volatile
// integer, so that no step is folded, merged or moved out of it; where
// doubles are evaluated wider (x87 registers, on i686), the store also
// rounds the step to a double.
std::int32_t doubleFormulaAngle(std::int64_t side, std::int64_t z) {
  if (side == 0 && z == 0) return 0;
  constexpr double kPi = 3.141592653589793;
  volatile std::int32_t angle = 0;
  {
    const detail::DoubleArithmeticScope scope;
    const volatile double d = static_cast<double>(side);  // exact: |side| < 2^33
    const volatile double c = static_cast<double>(z);
    const volatile double length = std::hypot(d, c);
    volatile double ratio = c / length;
    // A hypot a unit low would put the ratio out of acos's domain.
    if (ratio > 1.0) ratio = 1.0;
    if (ratio < -1.0) ratio = -1.0;
    const volatile double radians = std::acos(ratio);
    const volatile double degrees = radians * (180.0 / kPi);
    angle = static_cast<std::int32_t>(degrees);  // toward zero, 0..180
  }
  const std::int32_t truncated = angle;
  return side < 0 ? 360 - truncated : truncated;
}

// Every field of `plane` is written (so the caller's need not be cleared
// first: clearing it costs about as much as one of the steps).
void explainPlane(std::int64_t side, std::int64_t z, PlaneExplanation& plane) {
  plane.side = side;
  plane.z = z;
  plane.scaledSide = kCoordinateScale * side;
  plane.scaledZ = kCoordinateScale * z;
  const std::uint64_t s = wide::magnitude(plane.scaledSide);
  const std::uint64_t c = wide::magnitude(plane.scaledZ);
  const wide::UInt128 sum = wide::add(wide::multiply(s, s), wide::multiply(c, c));
  plane.sumHigh = sum.high;
  plane.sumLow = sum.low;
  formatWide(sum, plane.sum);
  plane.distance = planarDistance(plane.scaledSide, plane.scaledZ);
  plane.trigonometry = plane.distance != 0;
  plane.mirrored = side < 0;
  if (plane.trigonometry) {
    // directionAngle's steps, one by one: the one rounded division, then the
    // extended functions in turn.
    const Extended ratio =
        unit::divide(unit::fromInt64(plane.scaledZ), unit::fromInt64(plane.distance));
    const Extended radians = arcCosine(ratio);
    const Extended degrees = radiansToDegrees(radians);
    plane.truncated = static_cast<std::int32_t>(truncateToInteger(degrees));
    plane.ratio = viewOf(ratio);
    plane.radians = viewOf(radians);
    plane.degrees = viewOf(degrees);
    nearestDegree(degrees, plane);
  } else {
    const Extended zero = unit::fromInt64(0);
    plane.ratio = plane.radians = plane.degrees = viewOf(zero);
    plane.truncated = 0;
    plane.nearest = 0;
    formatDyadicDecimal(false, 0, 0, plane.offset);
  }
  plane.angle = plane.mirrored ? 360 - plane.truncated : plane.truncated;
  plane.doubleAngle = doubleFormulaAngle(side, z);
  plane.doubleDiffers = plane.doubleAngle != plane.angle;
}

bool inSmallDomain(Point p) {
  constexpr std::int32_t kLow = -8388608;
  constexpr std::int32_t kHigh = 8388607;
  return p.x >= kLow && p.x <= kHigh && p.y >= kLow && p.y <= kHigh && p.z >= kLow && p.z <= kHigh;
}

// Whether side^2 + z^2 <= 32767, without overflow for any 64-bit difference.
bool planeInSmallDomain(std::int64_t side, std::int64_t z) {
  if (side < -181 || side > 181 || z < -181 || z > 181) return false;
  return side * side + z * z <= 32767;
}

}  // namespace

Explanation explainMove(Point start, Point end) {
  const FloatingPointScope scope;
  return explainMoveInScope(start, end);
}

Explanation explainMoveInScope(Point start, Point end) {
  Explanation e;
  e.start = start;
  e.end = end;
  const std::int64_t dX = std::int64_t{end.x} - start.x;
  const std::int64_t dY = std::int64_t{end.y} - start.y;
  const std::int64_t dZ = std::int64_t{end.z} - start.z;
  e.inSmallDomain = inSmallDomain(start) && inSmallDomain(end) && planeInSmallDomain(dX, dZ) &&
                    planeInSmallDomain(dY, dZ);
  // The heading first, as computeAngles takes it.
  explainPlane(dX, dZ, e.heading);
  explainPlane(dY, dZ, e.pitch);
  // computeAngles' pair, as the engine computes it for every move: the
  // plane angles of the box looked up, the others through directionAngle.
  const Angles angles = detail::anglesOfMove(start, end, detail::enginePlaneAngle);
  e.uX = angles.uX;
  e.uY = angles.uY;
  const std::int32_t uY = e.heading.angle;
  std::int32_t uX = e.pitch.angle;
  e.folded = uY >= 180;
  e.foldRemainder = 0;
  e.special = SpecialCase::none;
  if (e.folded) {
    e.foldRemainder = uX % 90;
    uX = uX > 180 ? e.foldRemainder + 180 : e.foldRemainder;
  }
  e.foldedUX = uX;
  // At most one, in this order.
  if (uX == 180 && uY == 270) {
    e.special = SpecialCase::uX180uY270;
  } else if (uX == 90 && uY == 90) {
    e.special = SpecialCase::uX90uY90;
  }
  return e;
}

}  // namespace angles
