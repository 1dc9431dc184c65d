// The process's standard output and standard error as ByteOutputs, from the
// platform folder of the target (src/app/platform/NAME), which the programs
// link; the installed libraries leave them out, since a library's caller
// has streams of its own.
#ifndef ANGLES_PLATFORM_STANDARD_STREAMS_H
#define ANGLES_PLATFORM_STANDARD_STREAMS_H

#include "angles/app/output.h"

namespace angles::platform {

// What a write that fails part way leaves of a line it had begun. A writer
// of whole lines may want that start cut off again, so that a file holds
// whole lines only; the platform does it where it can (a regular file).
enum class PartialLine { kept, cutOff };

// The process's standard output and standard error, from the platform.
app::ByteOutput& standardOutput(PartialLine partial);
app::ByteOutput& standardError();

}  // namespace angles::platform

#endif  // ANGLES_PLATFORM_STANDARD_STREAMS_H
