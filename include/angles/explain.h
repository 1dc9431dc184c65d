// Every value on the way from a move to its two angles, as the library
// computes it: the differences, the exact plane lengths, each extended value
// (its 80 bits and a correctly rounded decimal), the truncation, the mirror,
// the fold and the special cases.
//
// The extended values are the 80-bit sequence's own: the ratio is the unit's
// one rounded division, and the arc cosine, the degrees and the truncation
// are arcCosine, radiansToDegrees and truncateToInteger of extended_math.h
// called in turn, whatever shortcut directionAngle may take to the same
// whole degree. The final uX and uY are computeAngles' own.
#ifndef ANGLES_EXPLAIN_H
#define ANGLES_EXPLAIN_H

#include <cstddef>
#include <cstdint>

#include "angles/direction_angles.h"
#include "angles/extended_value.h"

namespace angles {

// Room for the decimal text of any extended value (or of any m 2^k below),
// its terminating NUL included: a sign, "0.", 19 zeros and 21 digits at most.
inline constexpr std::size_t kDecimalRoom = 48;

// The decimal text of m 2^k, exactly rounded (to nearest, ties to even) to
// 21 significant digits, which tell every extended value from every other:
//   positional when the decimal exponent E lies in -20..20 ("44.9999708...",
//   "0.000123...", "90.0000000000000000000"), else "d.dddd...e+E";
//   "0" for zero; '-' first when `negative` (so "-0" too).
// Writes the text and a NUL to out[0 .. kDecimalRoom); returns its length.
// Integer arithmetic only: the same text on every CPU and unit.
std::size_t formatDyadicDecimal(bool negative, std::uint64_t m, int k, char* out);

// The same for an extended value: significand 2^(exponent - 16383 - 63)
// (a biased exponent of 0 counts as 1, as the unit reads a denormal);
// "inf", "-inf" or "nan" for the exponent 0x7FFF.
std::size_t formatExtendedDecimal(Extended value, char* out);

// An extended value as its fields and its decimal.
struct ExtendedView {
  bool negative;                 // the sign bit
  std::uint16_t biasedExponent;  // 15 bits, biased by 16383
  std::uint64_t significand;     // 64 bits, the integer bit explicit
  char decimal[kDecimalRoom];    // formatExtendedDecimal, NUL-terminated
};

ExtendedView viewOf(Extended value);

// One plane: the heading's x-z (side dX) or the pitch's y-z (side dY).
struct PlaneExplanation {
  std::int64_t side;        // the unscaled difference, end minus start
  std::int64_t z;           // the unscaled z difference
  std::int64_t scaledSide;  // times kCoordinateScale, exact
  std::int64_t scaledZ;
  // scaledSide^2 + scaledZ^2, exact (below 2^81): its two 64-bit halves and
  // its decimal digits.
  std::uint64_t sumHigh;
  std::uint64_t sumLow;
  char sum[32];
  std::int64_t distance;  // planarDistance: the integer square root of sum
  // False for a zero plane (distance 0): no trigonometry is done, the
  // extended values below are zero and `nearest`, `offset` say 0.
  bool trigonometry;
  ExtendedView ratio;      // scaledZ / distance, one rounded division
  ExtendedView radians;    // arcCosine(ratio)
  ExtendedView degrees;    // radiansToDegrees(radians)
  std::int32_t truncated;  // truncateToInteger(degrees): 0..180
  // How close the degrees came to another whole degree: the nearest integer
  // (a tie goes up) and degrees - nearest, exactly, as formatDyadicDecimal
  // writes it.
  std::int32_t nearest;
  char offset[kDecimalRoom];
  bool mirrored;       // side < 0
  std::int32_t angle;  // the plane angle: truncated, or 360 - truncated
  // What the usual double formula gives, with the same mirror:
  //   trunc(acos(z / hypot(side, z)) * (180 / pi)), every step a double of
  //   the platform's library (0 for a zero plane);
  // and whether that differs from `angle`.
  std::int32_t doubleAngle;
  bool doubleDiffers;
};

enum class SpecialCase : std::uint8_t {
  none,
  uX180uY270,  // uX 180 with uY 270 became 225
  uX90uY90,    // uX 90 with uY 90 became 45
};

struct Explanation {
  Point start;
  Point end;
  // Whether the move lies in the small domain: every coordinate in
  // -8388608..8388607 and both planes' squared unscaled lengths at most
  // 32767, where every integer step fits 32 bits. Outside it the library
  // takes the same steps on wider integers, which the fields show.
  bool inSmallDomain;
  PlaneExplanation heading;    // x-z: uY
  PlaneExplanation pitch;      // y-z: uX before the fold
  bool folded;                 // uY >= 180
  std::int32_t foldRemainder;  // pitch.angle % 90, when folded (else 0)
  std::int32_t foldedUX;       // uX after the fold (the pitch angle if none)
  SpecialCase special;
  std::int32_t uX;  // computeAngles(start, end).uX
  std::int32_t uY;  // computeAngles(start, end).uY
};

// The explanation of the move from `start` to `end`. Sets up its own
// floating-point environment (a FloatingPointScope), so it runs on any
// thread. No 32-bit input makes it fail; should the unit raise a failure
// (angles::Exception), it passes through, as from computeAngles.
Explanation explainMove(Point start, Point end);

// The same explanation under the caller's environment, for many moves in a
// row: inside a FloatingPointScope the caller holds, or on a thread that
// called initFloatingPointControl().
Explanation explainMoveInScope(Point start, Point end);

}  // namespace angles

#endif  // ANGLES_EXPLAIN_H
