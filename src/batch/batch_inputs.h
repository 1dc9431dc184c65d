// The platform's BatchInputs: files and standard input read as raw bytes (no
// newline translation on any platform), and the cores the process may run
// on. Standard output and standard error are the platform's ByteOutputs
// (app/output.h).
#ifndef ANGLES_BATCH_BATCH_INPUTS_H
#define ANGLES_BATCH_BATCH_INPUTS_H

#include <cstddef>

#include "batch_program.h"

namespace angles::batch {

// The inputs of the process.
BatchInputs& platformBatchInputs();

}  // namespace angles::batch

#endif  // ANGLES_BATCH_BATCH_INPUTS_H
