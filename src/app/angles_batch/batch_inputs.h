// The platform's BatchInputs: files and standard input read as raw bytes (no
// newline translation on any platform). Standard output and standard error
// are the platform's ByteOutputs (app/output.h).
#ifndef ANGLES_APP_BATCH_INPUTS_H
#define ANGLES_APP_BATCH_INPUTS_H

#include "app/angles_batch/batch_program.h"

namespace angles::app {

// The inputs of the process.
BatchInputs& platformBatchInputs();

}  // namespace angles::app

#endif  // ANGLES_APP_BATCH_INPUTS_H
