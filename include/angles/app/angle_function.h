// The computation each program runs a move through: computeAngles, but a
// test may hand in one that fails, to see the failure's report.
#ifndef ANGLES_APP_ANGLE_FUNCTION_H
#define ANGLES_APP_ANGLE_FUNCTION_H

#include "angles/direction_angles.h"

namespace angles::app {

using AngleFunction = Angles (*)(Point startPoint, Point endPoint);

}  // namespace angles::app

#endif  // ANGLES_APP_ANGLE_FUNCTION_H
