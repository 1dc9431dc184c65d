// Heading and pitch from two grid points: fixed-point differences, truncated
// plane lengths, extended arc cosines, the mirror, the fold, two special cases.
#include "angles/direction_angles.h"

#include "angles/extended_math.h"
#include "src/angles/plane_angles.h"
#include "src/angles/unit/extended_unit.h"
#include "src/angles/whole_degree.h"

namespace angles {

namespace detail {

std::int32_t extendedWholeDegree(std::int64_t z, std::int64_t distance) {
  // One rounded division. The distance is never below |z| (the integer
  // root of z^2 + side^2 is at least |z|), so |ratio| <= 1 for every input;
  // truncation can make it exactly 1 with a non-zero side (1 and 128 unscaled).
  const Extended ratio = unit::divide(unit::fromInt64(z), unit::fromInt64(distance));
  // The arc cosine in whole degrees, 0..180, so narrowing the truncated value
  // to 32 bits loses nothing.
  return static_cast<std::int32_t>(truncateToInteger(radiansToDegrees(arcCosine(ratio))));
}

}  // namespace detail

std::int64_t planarDistance(std::int64_t side, std::int64_t z) {
  return detail::planeLength(side, z).distance;
}

std::int32_t directionAngle(std::int64_t side, std::int64_t z) {
  return detail::planeAngle(side, z,
                            (unit::readControlWord() & kControlWordFields) == kControlWord);
}

Angles computeAngles(Point startPoint, Point endPoint) {
  // The difference of the scaled coordinates is the scaled difference: in
  // 64 bits neither scaling nor subtracting loses a bit.
  return detail::anglesOfMove(startPoint, endPoint, [](std::int64_t side, std::int64_t z) {
    return directionAngle(kCoordinateScale * side, kCoordinateScale * z);
  });
}

}  // namespace angles
