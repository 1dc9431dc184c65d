// The many-moves engine: the same integer steps as computeAngles, with the
// planes of the box looked up instead of computed.
#include "angles/many_moves.h"

#include "angles/engine/plane_angle_table.h"
#include "angles/floating_point_scope.h"
#include "angles/plane_angles.h"

namespace angles {

namespace {

// One plane from unscaled differences (exact in 64 bits: |d| < 2^33).
std::int32_t planeAngle(std::int64_t side, std::int64_t z) {
  if (detail::inTable(side, z)) return detail::tablePlaneAngle(side, z);
  return directionAngle(kCoordinateScale * side, kCoordinateScale * z);
}

Angles moveAngles(const Point& start, const Point& end) {
  return detail::anglesOfMove(start, end, planeAngle);
}

}  // namespace

ManyResult computeMany(const Move* moves, std::size_t count, Angles* results) noexcept {
  const FloatingPointScope scope;
  return detail::computeUntilFailure(count, [&](std::size_t i) {
    results[i] = moveAngles(moves[i].startPoint, moves[i].endPoint);
  });
}

ManyResult computeMany(const std::int32_t* coordinates, std::size_t count,
                       std::int32_t* angles) noexcept {
  const FloatingPointScope scope;
  return detail::computeUntilFailure(count, [&](std::size_t i) {
    const std::int32_t* c = coordinates + 6 * i;
    const Angles a = moveAngles({c[0], c[1], c[2]}, {c[3], c[4], c[5]});
    angles[2 * i] = a.uX;
    angles[2 * i + 1] = a.uY;
  });
}

}  // namespace angles
