// Direction angles of a move between two points of the integer grid.
//
// uY is the heading (rotation about Y, from the X and Z differences), uX the
// pitch (rotation about X, from the Y and Z differences), both in whole degrees
// measured from +Z and truncated toward zero. Coordinates are scaled by 256
// (8 fractional bits) before anything else; plane lengths are truncated
// integer square roots; the arc cosines are the extended-precision ones of
// extended_math.h.
//
// The arithmetic is wide enough for any 32-bit coordinates: scaled values and
// differences are exact 64-bit integers and the sum of squares is exact (up to
// 2^81). Where every difference is at most 181 and each plane's squared
// unscaled length is at most 32767, this is the same as doing the integer
// steps in 32 bits; beyond that it gives the angles of the true move.
//
// Runs under the program's control word: inside a FloatingPointScope
// (floating_point_scope.h), or on a thread that called
// initFloatingPointControl(). Never throws for any input.
#ifndef ANGLES_DIRECTION_ANGLES_H
#define ANGLES_DIRECTION_ANGLES_H

#include <cstdint>

namespace angles {

// Coordinates are fixed point with 8 fractional bits: multiplied by this
// before anything else. In 64 bits the scaled value of any 32-bit coordinate
// is exact (|value| <= 2^39) and so is any difference of two (|d| <= 2^40).
inline constexpr std::int64_t kCoordinateScale = 256;

struct Point {
  std::int32_t x;
  std::int32_t y;
  std::int32_t z;
};

struct Angles {
  std::int32_t uX;
  std::int32_t uY;
};

// The integer square root (largest n with n * n <= sum) of side^2 + z^2, the
// truncated length of the move projected into one plane. Exact for
// |side|, |z| <= 2^40, which covers every difference of scaled 32-bit values.
std::int64_t planarDistance(std::int64_t side, std::int64_t z);

// One plane angle in whole degrees, 0..360, for a side difference and a Z
// difference (both scaled):
//   0 for a zero move; otherwise trunc(degrees(acos(z / planarDistance))),
//   mirrored to 360 minus that when side is negative (so 360 itself occurs
//   when the angle truncates to 0).
std::int32_t directionAngle(std::int64_t side, std::int64_t z);

// uY = directionAngle(dX, dZ), uX = directionAngle(dY, dZ), then:
//   fold:  if uY >= 180, uX becomes uX % 90 + 180 when uX > 180, else uX % 90;
//   then at most one special case: uX = 180 with uY = 270 gives uX = 225;
//   otherwise uX = 90 with uY = 90 gives uX = 45.
Angles computeAngles(Point startPoint, Point endPoint);

}  // namespace angles

#endif  // ANGLES_DIRECTION_ANGLES_H
