// The step after the two plane angles, shared by computeAngles and the
// many-moves engine so that both give the same pair for every move.
#ifndef ANGLES_PLANE_ANGLES_H
#define ANGLES_PLANE_ANGLES_H

#include <cstdint>

#include "angles/direction_angles.h"

namespace angles::detail {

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

}  // namespace angles::detail

#endif  // ANGLES_PLANE_ANGLES_H
