#include "main_routine.h"

#include "angles/app/coordinate.h"
#include "angles/app/failure_report.h"
#include "angles/app/result_line.h"
#include "angles/direction_angles.h"
#include "angles/extended_math.h"

namespace angles::app {

namespace {

void writeFailureReport(const Exception& failure, ByteOutput& out) {
  const FailureReport report = formatFailureReport(failure.className(), failure.message(),
                                                   failure.raiseAddress(), nullptr, 0);
  static_cast<void>(out.write(report.bytes, report.size));  // nothing to do if it fails
}

}  // namespace

int runMainRoutine(std::size_t argumentCount, const char* const* arguments, ByteOutput& out,
                   AngleFunction angles) {
  // Before anything else: every later result depends on this word.
  initFloatingPointControl();

  // Too few arguments: silently done.
  if (argumentCount < kCoordinateCount) return 0;

  // Convert the six coordinates in order into the two points. The first
  // rejected argument ends the run; later ones are not read.
  std::int32_t coordinates[kCoordinateCount];
  for (std::size_t i = 0; i < kCoordinateCount; ++i) {
    const CoordinateParse parsed = parseCoordinate(boundedArgument(arguments[i]));
    if (!parsed.accepted()) return 0;
    coordinates[i] = parsed.value;
  }
  const Point startPoint{coordinates[0], coordinates[1], coordinates[2]};
  const Point endPoint{coordinates[3], coordinates[4], coordinates[5]};

  // The widened arithmetic keeps every input inside what the numeric
  // functions accept, so nothing is expected here; an escaped failure still
  // gets its report rather than an abort.
  Angles result{};
  try {
    result = angles(startPoint, endPoint);
  } catch (const Exception& failure) {
    writeFailureReport(failure, out);
    return kFailureExitStatus;
  }

  // The one result line, then the orderly end.
  static_cast<void>(writeResultLine(startPoint, endPoint, result.uX, result.uY, out));
  return 0;
}

}  // namespace angles::app
