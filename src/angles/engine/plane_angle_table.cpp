// The table behind the engine's in-box planes, filled lazily by
// directionAngle, so that it is exact by construction: an entry holds
// nothing but what directionAngle gave for its plane.
#include "src/angles/engine/plane_angle_table.h"

#include "angles/direction_angles.h"

namespace angles::detail {

std::atomic<std::uint8_t> gPlaneAngleEntries[kTableSides][kTableHeights];

std::int32_t fillPlaneAngle(std::int64_t magnitude, std::int64_t z) {
  const std::int32_t angle = directionAngle(kCoordinateScale * magnitude, kCoordinateScale * z);
  gPlaneAngleEntries[static_cast<std::size_t>(magnitude)][static_cast<std::size_t>(z + kTableReach)]
      .store(static_cast<std::uint8_t>(angle + 1), std::memory_order_relaxed);
  return angle;
}

}  // namespace angles::detail
