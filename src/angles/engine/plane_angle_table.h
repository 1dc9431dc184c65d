// Plane angles of the box |d|, |c| <= 181 (unscaled differences), which holds
// the whole small domain, looked up instead of computed.
#ifndef ANGLES_ENGINE_PLANE_ANGLE_TABLE_H
#define ANGLES_ENGINE_PLANE_ANGLE_TABLE_H

#include <cstdint>

namespace angles::detail {

inline constexpr std::int64_t kTableReach = 181;

// Whether both unscaled differences lie in the table's box.
inline bool inTable(std::int64_t side, std::int64_t z) {
  // One unsigned comparison each: a negative difference wraps far above.
  constexpr auto kWidth = static_cast<std::uint64_t>(2 * kTableReach);
  return static_cast<std::uint64_t>(side + kTableReach) <= kWidth &&
         static_cast<std::uint64_t>(z + kTableReach) <= kWidth;
}

// directionAngle(256 * side, 256 * z) for a plane in the box, under the
// program's control word (the caller's duty, as for directionAngle).
std::int32_t tablePlaneAngle(std::int64_t side, std::int64_t z);

}  // namespace angles::detail

#endif  // ANGLES_ENGINE_PLANE_ANGLE_TABLE_H
