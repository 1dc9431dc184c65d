// Heading and pitch from two grid points: fixed-point differences, truncated
// plane lengths, extended arc cosines, the mirror, the fold, two special cases.
#include "angles/direction_angles.h"

#include "angles/extended_math.h"
#include "src/angles/plane_angles.h"
#include "src/angles/unit/extended_unit.h"
#include "src/angles/whole_degree.h"
#include "src/angles/wide/compiler_support.h"
#include "src/angles/wide/integer_root.h"
#include "src/angles/wide/wide_unsigned.h"

namespace angles {

namespace detail {

std::int32_t extendedWholeDegree(std::int64_t z, std::int64_t distance) {
  // One rounded division. The distance is never below |z| (the integer
  // root of z^2 + side^2 is at least |z|), so |ratio| <= 1 for every input;
  // truncation can make it exactly 1 with a non-zero side (1 and 128 unscaled).
  const Extended ratio = unit::divide(unit::fromInt64(z), unit::fromInt64(distance));
  // The arc cosine in whole degrees, 0..180, so narrowing the truncated value
  // to 32 bits loses nothing.
  return static_cast<std::int32_t>(truncateToInteger(radiansToDegrees(arcCosine(ratio))));
}

}  // namespace detail

namespace {

// planarDistance, inlined into the plane angles: the wide sums' root is a
// short straight run of products, and a call around it costs a good part
// of it.
ANGLES_ALWAYS_INLINE std::int64_t planeLength(std::int64_t side, std::int64_t z) {
  const std::uint64_t s = wide::magnitude(side);
  const std::uint64_t c = wide::magnitude(z);

  // The plane length is an integer function of the exact sum, so it is taken
  // on integers (integer_root.h), the same bits under either unit and any
  // control word.
  constexpr std::uint64_t kNarrow = std::uint64_t{1} << 31;
  if (s < kNarrow && c < kNarrow) {
    // Below 2^63: exact in 64 bits. Every move whose unscaled differences lie
    // below 2^23 takes this path.
    return static_cast<std::int64_t>(integer::squareRootFloor(s * s + c * c));
  }
  // Sums up to 2^81, from differences far beyond the small domain; the root
  // is below 2^41.
  return static_cast<std::int64_t>(
      integer::squareRootFloor(wide::add(wide::multiply(s, s), wide::multiply(c, c))));
}

}  // namespace

std::int64_t planarDistance(std::int64_t side, std::int64_t z) { return planeLength(side, z); }

namespace {

// directionAngle with the control word's check made by the caller:
// `programWord` says whether the program's word is in force, and only then
// may the integers decide.
ANGLES_ALWAYS_INLINE std::int32_t planeAngle(std::int64_t side, std::int64_t z, bool programWord) {
  // The truncated length of the move in this plane.
  const std::int64_t distance = planeLength(side, z);

  // A zero move has no direction; no trigonometry is done.
  if (distance == 0) return 0;

  // Decided on integers where the 80-bit sequence provably gives that whole
  // degree (whole_degree.h), under the program's word only; otherwise the
  // sequence decides.
  std::int32_t angle = detail::kStepAside;
  if (programWord) angle = detail::fastWholeDegree(z, static_cast<std::uint64_t>(distance));
  if (angle == detail::kStepAside) angle = detail::extendedWholeDegree(z, distance);

  // Mirror for a negative side. With a positive distance the quotient
  // side / distance is negative exactly when side is, so the sign of side
  // decides; a zero side never mirrors.
  if (side < 0) angle = 360 - angle;
  return angle;
}

}  // namespace

std::int32_t directionAngle(std::int64_t side, std::int64_t z) {
  return planeAngle(side, z, (unit::readControlWord() & kControlWordFields) == kControlWord);
}

namespace detail {

std::int32_t directionAngleUnderProgramWord(std::int64_t side, std::int64_t z) {
  return planeAngle(side, z, true);
}

}  // namespace detail

Angles computeAngles(Point startPoint, Point endPoint) {
  // The difference of the scaled coordinates is the scaled difference: in
  // 64 bits neither scaling nor subtracting loses a bit.
  return detail::anglesOfMove(startPoint, endPoint, [](std::int64_t side, std::int64_t z) {
    return directionAngle(kCoordinateScale * side, kCoordinateScale * z);
  });
}

}  // namespace angles
