// The many-moves engine: the same integer steps as computeAngles, with the
// planes of the box looked up instead of computed.
#include "angles/many_moves.h"

#include "angles/engine/plane_angle_table.h"
#include "angles/floating_point_scope.h"
#include "angles/plane_angles.h"

namespace angles {

namespace {

constexpr std::int64_t kScale = 256;

// One plane from unscaled differences (exact in 64 bits: |d| < 2^33).
std::int32_t planeAngle(std::int64_t side, std::int64_t z) {
  if (detail::inTable(side, z)) return detail::tablePlaneAngle(side, z);
  return directionAngle(kScale * side, kScale * z);
}

// The heading first, then the pitch, as computeAngles takes them.
Angles moveAngles(const std::int32_t* start, const std::int32_t* end) {
  const std::int64_t dX = std::int64_t{end[0]} - start[0];
  const std::int64_t dY = std::int64_t{end[1]} - start[1];
  const std::int64_t dZ = std::int64_t{end[2]} - start[2];
  const std::int32_t uY = planeAngle(dX, dZ);
  const std::int32_t uX = planeAngle(dY, dZ);
  return detail::combinePlaneAngles(uY, uX);
}

}  // namespace

void computeMany(const Move* moves, std::size_t count, Angles* results) {
  const FloatingPointScope scope;
  for (std::size_t i = 0; i < count; ++i) {
    const Point& s = moves[i].startPoint;
    const Point& e = moves[i].endPoint;
    const std::int32_t start[3] = {s.x, s.y, s.z};
    const std::int32_t end[3] = {e.x, e.y, e.z};
    results[i] = moveAngles(start, end);
  }
}

void computeMany(const std::int32_t* coordinates, std::size_t count, std::int32_t* angles) {
  const FloatingPointScope scope;
  for (std::size_t i = 0; i < count; ++i) {
    const Angles a = moveAngles(coordinates + 6 * i, coordinates + 6 * i + 3);
    angles[2 * i] = a.uX;
    angles[2 * i + 1] = a.uY;
  }
}

}  // namespace angles
