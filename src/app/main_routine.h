// The program's one straight pass: floating-point environment, six
// coordinates, the angles, the result line. Platform front ends gather the
// arguments and provide the output; everything else happens here.
#ifndef ANGLES_APP_MAIN_ROUTINE_H
#define ANGLES_APP_MAIN_ROUTINE_H

#include <cstddef>

#include "angles/app/output.h"
#include "angles/direction_angles.h"

namespace angles::app {

inline constexpr std::size_t kCoordinateCount = 6;

// The computation the routine runs the move through: computeAngles, but a
// test may hand in one that fails, to see the failure's report.
using AngleFunction = Angles (*)(Point startPoint, Point endPoint);

// `arguments` are the process's arguments after the program name, each
// NUL-terminated; only the first six are ever read, and each of those no
// further than its 256th byte. Returns the exit status: 0 for every orderly
// end (too few arguments, a rejected argument, a complete run), or 217 after
// the report of a numeric failure that escaped the computation. Every write
// to `out` is made and its outcome ignored. `angles` is the computation:
// computeAngles, or in a test one that fails.
int runMainRoutine(std::size_t argumentCount, const char* const* arguments, ByteOutput& out,
                   AngleFunction angles = computeAngles);

}  // namespace angles::app

#endif  // ANGLES_APP_MAIN_ROUTINE_H
