// The many-moves engine: the same integer steps as computeAngles, with the
// planes of the box looked up instead of computed.
#include "angles/many_moves.h"

#include <optional>

#include "angles/floating_point_scope.h"
#include "src/angles/double_arithmetic_scope.h"
#include "src/angles/engine/plane_angle_table.h"
#include "src/angles/plane_angles.h"
#include "src/angles/wide/compiler_support.h"

namespace angles {

namespace {

// combinePlaneAngles as two lookups, for the moves of the box, where the
// fold and the special cases depend on each move: written with branches, a
// random sequence of moves mispredicts them about every other move. Both
// angles are 0..360. What the heading uY does to the pitch uX: folds it when
// uY >= 180 (uX % 90, plus 180 when uX > 180), then turns one value `from`
// into `to` (180 into 225 for uY = 270, 90 into 45 for uY = 90; the two
// special cases cannot both apply, one uY has at most one). The tables
// spell out the steps of combinePlaneAngles, and the engine's tests
// compare it with computeAngles, which runs combinePlaneAngles itself.
//
// Entries of 32 bits: the tables take some 4 KiB, and a value loaded needs
// no widening.
struct HeadingRule {
  std::int32_t folds;  // 0 or 1: the row of pitchAfterFold
  std::int32_t from;   // -1: no special case
  std::int32_t to;
};

constexpr std::int32_t kAngles = 361;  // 0..360

struct CombineTables {
  HeadingRule rules[kAngles];
  std::int32_t pitchAfterFold[2][kAngles];
};

constexpr CombineTables makeCombineTables() {
  CombineTables t{};
  for (std::int32_t u = 0; u < kAngles; ++u) {
    t.rules[u] = {u >= 180 ? 1 : 0,
                  u == 270  ? 180
                  : u == 90 ? 90
                            : -1,
                  u == 270  ? 225
                  : u == 90 ? 45
                            : 0};
    t.pitchAfterFold[0][u] = u;
    t.pitchAfterFold[1][u] = u > 180 ? u % 90 + 180 : u % 90;
  }
  return t;
}

constexpr CombineTables kCombine = makeCombineTables();

Angles combineByTables(std::int32_t uY, std::int32_t uX) {
  const HeadingRule& rule = kCombine.rules[uY];
  const std::int32_t folded = kCombine.pitchAfterFold[rule.folds][uX];
  return {folded == rule.from ? rule.to : folded, uY};
}

// The floating-point scope of one call, opened at the first move that needs
// the unit: a filled entry of the table is a load, and no floating-point
// instruction runs for it, so a call that the table serves whole never
// changes the control word. Loading a word that differs from the one in
// force costs more than a hundred table lookups on the x87 (FLDCW), and
// this call would do it twice; for a small call of table moves that is
// most of its time. Until it opens the caller's environment is untouched,
// and once open it is given back as by any FloatingPointScope. The wide
// moves' doubles (plane_angles.h) take a DoubleArithmeticScope beside it,
// opened with it where they run: they must not trap on an inexact quotient
// under the caller's masks, nor leave its flags raised.
class ScopeOnDemand {
 public:
  void open() {
    if (!scope_) openNow();
  }

 private:
  // Once a call at most: out of line, so that the loop around open() keeps
  // its registers for the moves.
  ANGLES_NOINLINE void openNow() {
    scope_.emplace();
#if ANGLES_ENGINE_RATIO
    doubles_.emplace();
#endif
  }

  std::optional<FloatingPointScope> scope_;
#if ANGLES_ENGINE_RATIO
  std::optional<detail::DoubleArithmeticScope> doubles_;
#endif
};

// One plane of the box, under the scope opened first when its entry is still
// to be computed.
std::int32_t boxPlaneAngle(std::int64_t side, std::int64_t z, ScopeOnDemand& scope) {
  const std::uint8_t stored = detail::storedPlaneAngle(side, z);
  if (stored != 0) return detail::mirroredPlaneAngle(side, stored - 1);
  scope.open();
  return detail::mirroredPlaneAngle(side, detail::fillPlaneAngle(side < 0 ? -side : side, z));
}

// A move past the box: both planes computed, side by side (a plane of such a
// move that lies in the box has the same angle in the table: its entry is
// what directionAngle gives). Out of line, so that the box's moves, the loop's
// hot path, keep a short function with few registers to save.
ANGLES_NOINLINE Angles wideMoveAngles(std::int64_t dX, std::int64_t dY, std::int64_t dZ,
                                      ScopeOnDemand& scope) {
  scope.open();
#if ANGLES_ENGINE_RATIO
  const detail::PlaneAnglePair planes = detail::planeAnglesFromSquares(
      kCoordinateScale * dX, kCoordinateScale * dY, kCoordinateScale * dZ);
#else
  const detail::PlaneAnglePair planes = detail::planeAnglesUnderProgramWord(
      kCoordinateScale * dX, kCoordinateScale * dY, kCoordinateScale * dZ);
#endif
  return combineByTables(planes.uY, planes.uX);
}

// A move whose planes lie in the box.
Angles boxMoveAngles(std::int64_t dX, std::int64_t dY, std::int64_t dZ, ScopeOnDemand& scope) {
  // The heading's entry before the pitch's, as anglesOfMove takes them.
  const std::int32_t uY = boxPlaneAngle(dX, dZ, scope);
  const std::int32_t uX = boxPlaneAngle(dY, dZ, scope);
  return combineByTables(uY, uX);
}

Angles moveAngles(std::int32_t x1, std::int32_t y1, std::int32_t z1, std::int32_t x2,
                  std::int32_t y2, std::int32_t z2, ScopeOnDemand& scope) {
  const std::int64_t dX = std::int64_t{x2} - x1;
  const std::int64_t dY = std::int64_t{y2} - y1;
  const std::int64_t dZ = std::int64_t{z2} - z1;
  if (detail::inBox(dX, dY, dZ)) return boxMoveAngles(dX, dY, dZ, scope);
  return wideMoveAngles(dX, dY, dZ, scope);
}

// How many moves from the first on the filled table serves alone (both planes
// in the box, both entries filled), their angles written: the loop of the
// domain's moves. It calls nothing, so nothing in it can throw or open the
// scope: in WebAssembly a loop around calls that may throw is compiled inside
// a try, with its values kept in locals across those calls, and the domain's
// moves took 7 % longer there.
std::size_t filledBoxMoves(const std::int32_t* coordinates, std::size_t count,
                           std::int32_t* angles) {
  const std::int32_t* c = coordinates;
  std::int32_t* out = angles;
  std::size_t i = 0;
  // Four moves a turn: in WebAssembly under Node the domain's moves took 10 %
  // longer one a turn (natively the two are alike).
#if defined(__clang__)
#pragma clang loop unroll_count(4)
#elif defined(__GNUC__)
#pragma GCC unroll 4
#endif
  for (; i < count; ++i, c += 6, out += 2) {
    const std::int64_t dX = std::int64_t{c[3]} - c[0];
    const std::int64_t dY = std::int64_t{c[4]} - c[1];
    const std::int64_t dZ = std::int64_t{c[5]} - c[2];
    if (!detail::inBox(dX, dY, dZ)) break;
    const std::uint8_t heading = detail::storedPlaneAngle(dX, dZ);
    const std::uint8_t pitch = detail::storedPlaneAngle(dY, dZ);
    if (heading == 0 || pitch == 0) break;
    const Angles a = combineByTables(detail::mirroredPlaneAngle(dX, heading - 1),
                                     detail::mirroredPlaneAngle(dY, pitch - 1));
    out[0] = a.uX;
    out[1] = a.uY;
  }
  return i;
}

// The moves from `first` on that the table cannot serve (past the box, or an
// entry still to fill), one at a time, up to the first in the box: the
// result's count is the move after that one, or the failing move. Out of
// line, so that the loop of the domain's moves stays a short one. A move past
// the box does not look at the next one: that look cost wide moves a tenth
// of their time.
ANGLES_NOINLINE ManyResult unservedMoves(const std::int32_t* coordinates, std::size_t count,
                                         std::int32_t* angles, std::size_t first,
                                         ScopeOnDemand& scope) {
  std::size_t i = first;
  const ManyResult run = detail::computeUntilFailure(1, [&](std::size_t) {
    bool inBox = false;
    do {
      const std::int32_t* c = coordinates + 6 * i;
      const std::int64_t dX = std::int64_t{c[3]} - c[0];
      const std::int64_t dY = std::int64_t{c[4]} - c[1];
      const std::int64_t dZ = std::int64_t{c[5]} - c[2];
      inBox = detail::inBox(dX, dY, dZ);
      const Angles a = inBox ? boxMoveAngles(dX, dY, dZ, scope) : wideMoveAngles(dX, dY, dZ, scope);
      angles[2 * i] = a.uX;
      angles[2 * i + 1] = a.uY;
      ++i;
    } while (!inBox && i < count);
  });
  return {i, run.failed, run.failure};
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
  std::size_t done = 0;
  for (;;) {
    done += filledBoxMoves(coordinates + 6 * done, count - done, angles + 2 * done);
    if (done == count) return {count, false, {}};
    const ManyResult run = unservedMoves(coordinates, count, angles, done, scope);
    if (run.failed) return run;
    done = run.count;
  }
}

}  // namespace angles
