// An independent reference for the numbers: exact integers from GMP and
// correctly rounded reals from MPFR. It shares no code with the library and
// uses no floating-point hardware, so it works the same whatever the x87
// control word holds.
#ifndef ANGLES_TESTS_MPFR_ORACLE_H
#define ANGLES_TESTS_MPFR_ORACLE_H

#include <cstdint>

#include "angles/extended_math.h"

namespace oracle {

// The integer square root of side^2 + z^2, exactly.
std::int64_t planarDistance(std::int64_t side, std::int64_t z);

struct PlaneAngle {
  std::int32_t degrees;      // whole degrees, after the mirror
  bool exact;                // the unrounded degree value is an integer
  bool zeroMove;             // side = z = 0
  double distanceToInteger;  // of the unrounded degree value (0 when exact)
};

// The plane angle of scaled differences as the program forms it: the exact
// integer distance, the ratio z / distance rounded once to a 64-bit
// significand (nearest, ties to even), then the arc cosine of that ratio in
// degrees, exact to 200 bits, truncated toward zero, and 360 minus that for a
// negative side.
PlaneAngle directionAngle(std::int64_t side, std::int64_t z);

// Operations rounded once to the extended format (64-bit significand, to
// nearest, ties to even), on normal finite values.
angles::Extended roundedQuotient(angles::Extended a, angles::Extended b);
angles::Extended roundedProduct(angles::Extended a, angles::Extended b);
angles::Extended roundedSquareRoot(angles::Extended a);
angles::Extended roundedPi();

// How far `got` lies from the exact arcsine (arccosine, arctangent) of x, in
// units of 2^-63 (one ulp of a value in [1, 2)).
double arcSineError(angles::Extended x, angles::Extended got);
double arcCosineError(angles::Extended x, angles::Extended got);
double arcTangentError(angles::Extended x, angles::Extended got);

}  // namespace oracle

#endif  // ANGLES_TESTS_MPFR_ORACLE_H
