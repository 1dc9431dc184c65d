// The many-moves engine: the same integer steps as computeAngles, with the
// planes of the box looked up instead of computed.
#include "angles/many_moves.h"

#include <optional>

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

// a if c, else b, by a mask rather than a jump: the compiler keeps a
// conditional expression on the angles as a branch, which a random sequence
// of moves mispredicts about every other move.
std::int32_t select(bool c, std::int32_t a, std::int32_t b) {
  const std::uint32_t mask = 0u - static_cast<std::uint32_t>(c);
  const auto ua = static_cast<std::uint32_t>(a);
  const auto ub = static_cast<std::uint32_t>(b);
  return static_cast<std::int32_t>(ub ^ ((ua ^ ub) & mask));
}

// combinePlaneAngles without a branch on the angles, for the moves of the
// box, where the fold and the special cases depend on each move. The same
// integer steps (its tests compare the engine with computeAngles, which runs
// combinePlaneAngles itself): uX and uY are 0..360, so uX % 90 is that of an
// unsigned value, and the second special case cannot follow the first (225
// is not 90).
Angles combineWithoutBranches(std::int32_t uY, std::int32_t uX) {
  const std::int32_t folded =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(uX) % 90u) + select(uX > 180, 180, 0);
  uX = select(uY >= 180, folded, uX);
  uX = select((uX == 180) & (uY == 270), 225, uX);
  uX = select((uX == 90) & (uY == 90), 45, uX);
  return {uX, uY};
}

// The floating-point scope of one call, opened at the first move that needs
// the unit: a filled entry of the table is a load, and no floating-point
// instruction runs for it, so a call that the table serves whole never
// changes the control word. Loading a word that differs from the one in
// force costs more than a hundred table lookups on the x87 (FLDCW), and
// this call would do it twice; for a small call of table moves that is
// most of its time. Until it opens the caller's environment is untouched,
// and once open it is given back as by any FloatingPointScope.
class ScopeOnDemand {
 public:
  void open() {
    if (!scope_) scope_.emplace();
  }

 private:
  std::optional<FloatingPointScope> scope_;
};

// One plane of the box, under the scope opened first when its entry is still
// to be computed.
std::int32_t boxPlaneAngle(std::int64_t side, std::int64_t z, ScopeOnDemand& scope) {
  const std::uint8_t stored = detail::storedPlaneAngle(side, z);
  if (stored != 0) return detail::mirroredPlaneAngle(side, stored - 1);
  scope.open();
  return detail::mirroredPlaneAngle(side, detail::fillPlaneAngle(side < 0 ? -side : side, z));
}

Angles moveAngles(std::int32_t x1, std::int32_t y1, std::int32_t z1, std::int32_t x2,
                  std::int32_t y2, std::int32_t z2, ScopeOnDemand& scope) {
  const std::int64_t dX = std::int64_t{x2} - x1;
  const std::int64_t dY = std::int64_t{y2} - y1;
  const std::int64_t dZ = std::int64_t{z2} - z1;
  if (detail::inBox(dX, dY, dZ)) {
    // The heading's entry before the pitch's, as anglesOfMove takes them.
    const std::int32_t uY = boxPlaneAngle(dX, dZ, scope);
    const std::int32_t uX = boxPlaneAngle(dY, dZ, scope);
    return combineWithoutBranches(uY, uX);
  }
  scope.open();
  return detail::anglesOfMove({x1, y1, z1}, {x2, y2, z2}, planeAngle);
}

}  // namespace

ManyResult computeMany(const Move* moves, std::size_t count, Angles* results) noexcept {
  ScopeOnDemand scope;
  return detail::computeUntilFailure(count, [&](std::size_t i) {
    const Point& s = moves[i].startPoint;
    const Point& e = moves[i].endPoint;
    results[i] = moveAngles(s.x, s.y, s.z, e.x, e.y, e.z, scope);
  });
}

ManyResult computeMany(const std::int32_t* coordinates, std::size_t count,
                       std::int32_t* angles) noexcept {
  ScopeOnDemand scope;
  return detail::computeUntilFailure(count, [&](std::size_t i) {
    const std::int32_t* c = coordinates + 6 * i;
    const Angles a = moveAngles(c[0], c[1], c[2], c[3], c[4], c[5], scope);
    angles[2 * i] = a.uX;
    angles[2 * i + 1] = a.uY;
  });
}

}  // namespace angles
