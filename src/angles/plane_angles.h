// The steps of the plane angles, shared by computeAngles and the many-moves
// engine so that both give the same pair for every move: the plane length,
// the whole degree and the mirror of one plane (inline, for the engine's
// loop), the differences, the heading before the pitch, the fold and the
// special cases.
#ifndef ANGLES_PLANE_ANGLES_H
#define ANGLES_PLANE_ANGLES_H

#include <cstdint>

#include "angles/direction_angles.h"
#include "src/angles/whole_degree.h"
#include "src/angles/wide/compiler_support.h"
#include "src/angles/wide/integer_root.h"
#include "src/angles/wide/wide_unsigned.h"

namespace angles::detail {

// The plane length, and for a wide sum the reciprocal its root brings along
// (the whole degree's first guess takes it instead of a division).
struct PlaneLength {
  std::int64_t distance;
  DistanceReciprocal reciprocal;
};

// planarDistance, inlined into the plane angles: the wide sums' root is a
// short straight run of products, and a call around it costs a good part
// of it.
ANGLES_ALWAYS_INLINE PlaneLength planeLength(std::int64_t side, std::int64_t z) {
  const std::uint64_t s = wide::magnitude(side);
  const std::uint64_t c = wide::magnitude(z);

  // The plane length is an integer function of the exact sum, so it is taken
  // on integers (integer_root.h), the same bits under either unit and any
  // control word.
  constexpr std::uint64_t kNarrow = std::uint64_t{1} << 31;
  if (s < kNarrow && c < kNarrow) {
    // Below 2^63: exact in 64 bits. Every move whose unscaled differences lie
    // below 2^23 takes this path.
    return {static_cast<std::int64_t>(integer::squareRootFloor(s * s + c * c)), {0, 0}};
  }
  // Sums up to 2^81, from differences far beyond the small domain; the root
  // is below 2^41. Beyond the scaled 32-bit differences, the general root.
  const wide::UInt128 sum = wide::add(wide::multiply(s, s), wide::multiply(c, c));
  if (integer::rootHasReciprocal(sum)) {
    const integer::RootReciprocal root = integer::squareRootAndReciprocal(sum);
    return {static_cast<std::int64_t>(root.root), {root.reciprocal, root.shift}};
  }
  return {static_cast<std::int64_t>(integer::squareRootFloor(sum)), {0, 0}};
}

// The part of a plane angle that cannot fail: the length and, where the
// integers decide it, the whole degree; kStepAside where the 80-bit sequence
// must. Only under the program's word (`programWord`) may the integers
// decide.
struct PlaneStart {
  PlaneLength length;
  std::int32_t degree;  // 0..180, or kStepAside
};

ANGLES_ALWAYS_INLINE PlaneStart startPlaneAngle(std::int64_t side, std::int64_t z,
                                                bool programWord) {
  // The truncated length of the move in this plane.
  const PlaneLength length = planeLength(side, z);
  // A zero move has no direction; no trigonometry is done.
  if (length.distance == 0) return {length, 0};
  // Decided on integers where the 80-bit sequence provably gives that whole
  // degree (whole_degree.h).
  std::int32_t degree = kStepAside;
  if (programWord) {
    degree = fastWholeDegree(z, static_cast<std::uint64_t>(length.distance), length.reciprocal);
  }
  return {length, degree};
}

// The rest: the sequence where the integers stepped aside, and the mirror.
ANGLES_ALWAYS_INLINE std::int32_t finishPlaneAngle(const PlaneStart& start, std::int64_t side,
                                                   std::int64_t z) {
  if (start.length.distance == 0) return 0;
  std::int32_t angle = start.degree;
  if (angle == kStepAside) angle = extendedWholeDegree(z, start.length.distance);
  // Mirror for a negative side. With a positive distance the quotient
  // side / distance is negative exactly when side is, so the sign of side
  // decides; a zero side never mirrors.
  if (side < 0) angle = 360 - angle;
  return angle;
}

// directionAngle, with the control word's check made by the caller.
ANGLES_ALWAYS_INLINE std::int32_t planeAngle(std::int64_t side, std::int64_t z, bool programWord) {
  return finishPlaneAngle(startPlaneAngle(side, z, programWord), side, z);
}

// directionAngle for a caller that has the program's control word in force
// (a FloatingPointScope open): the same angle, without reading the word
// for every plane, and inlined into the caller's loop.
ANGLES_ALWAYS_INLINE std::int32_t directionAngleUnderProgramWord(std::int64_t side,
                                                                 std::int64_t z) {
  return planeAngle(side, z, true);
}

// Both plane angles of a move, as directionAngleUnderProgramWord gives them,
// from its scaled differences: the integer parts of the two planes side by
// side, so that the processor works on both at once (each alone is one long
// chain of dependent products), then the sequence where it must decide, the
// heading's first, so that a failure is the heading's when both would fail.
struct PlaneAnglePair {
  std::int32_t uY;  // the heading, x-z
  std::int32_t uX;  // the pitch, y-z, before the fold
};

ANGLES_ALWAYS_INLINE PlaneAnglePair planeAnglesUnderProgramWord(std::int64_t dX, std::int64_t dY,
                                                                std::int64_t dZ) {
  const PlaneStart heading = startPlaneAngle(dX, dZ, true);
  const PlaneStart pitch = startPlaneAngle(dY, dZ, true);
  const std::int32_t uY = finishPlaneAngle(heading, dX, dZ);
  return {uY, finishPlaneAngle(pitch, dY, dZ)};
}

#if ANGLES_ENGINE_RATIO
// The engine's wide planes, under its DoubleArithmeticScope (whole_degree.h
// says why that is needed): the larger of |side| and |z| in [2^31, 2^41),
// the scaled differences of every move of 32-bit coordinates past the
// narrow sums.
inline constexpr std::uint64_t kSquaresLow = std::uint64_t{1} << 31;
inline constexpr std::uint64_t kSquaresHigh = std::uint64_t{1} << 41;

// The whole degree from the squares where they decide it; kStepAside
// otherwise, and for every plane outside their range.
ANGLES_ALWAYS_INLINE std::int32_t degreeFromSquares(std::int64_t side, std::int64_t z) {
  const std::uint64_t s = wide::magnitude(side);
  const std::uint64_t c = wide::magnitude(z);
  if ((s | c) - kSquaresLow >= kSquaresHigh - kSquaresLow) return kStepAside;
  return wholeDegreeFromSquares(s, c, static_cast<std::uint64_t>(z) >> 63);
}

// directionAngleUnderProgramWord(side, z), from the squares where they
// decide, with the mirror; otherwise by the length and the comparisons.
ANGLES_ALWAYS_INLINE std::int32_t planeAngleFromSquares(std::int32_t degree, std::int64_t side,
                                                        std::int64_t z) {
  if (degree == kStepAside) return directionAngleUnderProgramWord(side, z);
  return side < 0 ? 360 - degree : degree;
}

// planeAnglesUnderProgramWord, the wide planes from their squares: both
// planes' squares side by side, then the heading's rest first.
ANGLES_ALWAYS_INLINE PlaneAnglePair planeAnglesFromSquares(std::int64_t dX, std::int64_t dY,
                                                           std::int64_t dZ) {
  const std::int32_t heading = degreeFromSquares(dX, dZ);
  const std::int32_t pitch = degreeFromSquares(dY, dZ);
  const std::int32_t uY = planeAngleFromSquares(heading, dX, dZ);
  return {uY, planeAngleFromSquares(pitch, dY, dZ)};
}
#endif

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
