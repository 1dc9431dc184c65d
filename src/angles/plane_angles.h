// The steps around the two plane angles, shared by computeAngles and the
// many-moves engine so that both give the same pair for every move: the
// differences, the heading before the pitch, the fold and the special cases.
#ifndef ANGLES_PLANE_ANGLES_H
#define ANGLES_PLANE_ANGLES_H

#include <cstdint>

#include "angles/direction_angles.h"

namespace angles::detail {

// directionAngle for a caller that has the program's control word in force
// (a FloatingPointScope open): the same angle, without reading the word
// for every plane.
std::int32_t directionAngleUnderProgramWord(std::int64_t side, std::int64_t z);

// The fold on the signed comparison uY >= 180, then at most one special case,
// in this order: uX = 180 with uY = 270 gives 225; otherwise uX = 90 with
// uY = 90 gives 45. Both angles are 0..360 here, so uX % 90 is never negative.
inline Angles combinePlaneAngles(std::int32_t uY, std::int32_t uX) {
  if (uY >= 180) uX = uX > 180 ? uX % 90 + 180 : uX % 90;
  if (uX == 180 && uY == 270) {
    uX = 225;
  } else if (uX == 90 && uY == 90) {
    uX = 45;
  }
  return {uX, uY};
}

// The angles of the move from `start` to `end`, with planeAngle(side, z)
// the angle of one plane from its unscaled differences (exact in 64 bits:
// |d| < 2^33). The heading from the x-z plane comes first, then the pitch
// from the y-z plane, so that a failure is always the heading's when both
// would fail.
template <typename PlaneAngle>
Angles anglesOfMove(const Point& start, const Point& end, PlaneAngle&& planeAngle) {
  const std::int64_t dX = std::int64_t{end.x} - start.x;
  const std::int64_t dY = std::int64_t{end.y} - start.y;
  const std::int64_t dZ = std::int64_t{end.z} - start.z;
  const std::int32_t uY = planeAngle(dX, dZ);
  const std::int32_t uX = planeAngle(dY, dZ);
  return combinePlaneAngles(uY, uX);
}

}  // namespace angles::detail

#endif  // ANGLES_PLANE_ANGLES_H
