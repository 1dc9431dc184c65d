// The table behind the engine's in-box planes, filled lazily by
// directionAngle, so that it is exact by construction: an entry holds
// nothing but what directionAngle gave for its plane.
#include "angles/engine/plane_angle_table.h"

#include <atomic>
#include <cstddef>

#include "angles/direction_angles.h"

namespace angles::detail {

namespace {

constexpr std::size_t kSides = kTableReach + 1;        // |side| = 0..181
constexpr std::size_t kHeights = 2 * kTableReach + 1;  // z = -181..181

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
std::atomic<std::uint8_t> entries[kSides][kHeights];

}  // namespace

std::int32_t tablePlaneAngle(std::int64_t side, std::int64_t z) {
  const std::int64_t magnitude = side < 0 ? -side : side;
  std::atomic<std::uint8_t>& entry =
      entries[static_cast<std::size_t>(magnitude)][static_cast<std::size_t>(z + kTableReach)];
  std::uint8_t stored = entry.load(std::memory_order_relaxed);
  if (stored == 0) {
    stored = static_cast<std::uint8_t>(
        directionAngle(kCoordinateScale * magnitude, kCoordinateScale * z) + 1);
    entry.store(stored, std::memory_order_relaxed);
  }
  const std::int32_t angle = stored - 1;
  // A zero side never mirrors, as in directionAngle.
  return side < 0 ? 360 - angle : angle;
}

}  // namespace angles::detail
