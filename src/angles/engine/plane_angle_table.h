// Plane angles of the box |d|, |c| <= 181 (unscaled differences), which holds
// the whole small domain, looked up instead of computed.
#ifndef ANGLES_ENGINE_PLANE_ANGLE_TABLE_H
#define ANGLES_ENGINE_PLANE_ANGLE_TABLE_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "angles/direction_angles.h"
#include "src/angles/plane_angles.h"

namespace angles::detail {

inline constexpr std::int64_t kTableReach = 181;

// One unsigned comparison: a negative difference wraps far above.
inline bool inReach(std::int64_t difference) {
  constexpr auto kWidth = static_cast<std::uint64_t>(2 * kTableReach);
  return static_cast<std::uint64_t>(difference + kTableReach) <= kWidth;
}

// Whether both unscaled differences lie in the table's box.
inline bool inTable(std::int64_t side, std::int64_t z) { return inReach(side) && inReach(z); }

// Whether both planes of a move, (dX, dZ) and (dY, dZ), lie in the box: one
// comparison of the largest of the three offsets, so one branch.
inline bool inBox(std::int64_t dX, std::int64_t dY, std::int64_t dZ) {
  constexpr auto kWidth = static_cast<std::uint64_t>(2 * kTableReach);
  const auto x = static_cast<std::uint64_t>(dX + kTableReach);
  const auto y = static_cast<std::uint64_t>(dY + kTableReach);
  const auto z = static_cast<std::uint64_t>(dZ + kTableReach);
  const std::uint64_t xy = x > y ? x : y;
  return (xy > z ? xy : z) <= kWidth;
}

inline constexpr std::size_t kTableSides = kTableReach + 1;        // |side| = 0..181
inline constexpr std::size_t kTableHeights = 2 * kTableReach + 1;  // z = -181..181

// Only sides of one sign are kept: the length of a plane depends on |side|
// alone, and directionAngle mirrors a negative side to 360 minus the angle of
// its positive twin. An entry is that angle (0..180) plus one; zero, the
// value of static storage before anything runs, means not yet computed.
//
// Each entry is one byte that every thread would fill with the same value, so
// relaxed atomics are all the sharing needs (a plain byte load and store on
// the machines this runs on): a reader sees zero and computes the angle
// itself, or sees the value. Nothing else is published through an entry.
// 182 x 363 bytes, some 65 KiB, fits a core's second-level cache.
extern std::atomic<std::uint8_t> gPlaneAngleEntries[kTableSides][kTableHeights];

// Computes entry [magnitude][z + 181] with directionAngle, stores it and
// returns the angle (0..180): the first use of an entry, out of line.
std::int32_t fillPlaneAngle(std::int64_t magnitude, std::int64_t z);

// The entry of a plane in the box as it stands: its angle (0..180) plus one
// for |side|, or zero when no thread has filled it yet. A load and nothing
// else: it runs no floating-point instruction, so it needs no control word.
inline std::uint8_t storedPlaneAngle(std::int64_t side, std::int64_t z) {
  const std::int64_t magnitude = side < 0 ? -side : side;
  return gPlaneAngleEntries[static_cast<std::size_t>(magnitude)]
                           [static_cast<std::size_t>(z + kTableReach)]
                               .load(std::memory_order_relaxed);
}

// The angle of |side| from its entry's value, mirrored for a negative side
// as directionAngle does (a zero side never mirrors).
inline std::int32_t mirroredPlaneAngle(std::int64_t side, std::int32_t angle) {
  return side < 0 ? 360 - angle : angle;
}

// directionAngle(256 * side, 256 * z) for a plane in the box, under the
// program's control word (the caller's duty, as for directionAngle).
inline std::int32_t tablePlaneAngle(std::int64_t side, std::int64_t z) {
  const std::uint8_t stored = storedPlaneAngle(side, z);
  const std::int32_t angle = stored != 0 ? stored - 1 : fillPlaneAngle(side < 0 ? -side : side, z);
  return mirroredPlaneAngle(side, angle);
}

// The engine's angle of one plane from unscaled differences (exact in 64
// bits: |d| < 2^33): looked up in the box, computed beyond it. Under the
// program's control word, which the engine's scope has set.
inline std::int32_t enginePlaneAngle(std::int64_t side, std::int64_t z) {
  if (inTable(side, z)) return tablePlaneAngle(side, z);
  return directionAngleUnderProgramWord(kCoordinateScale * side, kCoordinateScale * z);
}

}  // namespace angles::detail

#endif  // ANGLES_ENGINE_PLANE_ANGLE_TABLE_H
