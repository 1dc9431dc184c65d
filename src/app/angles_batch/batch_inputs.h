// The platform's BatchInputs: files and standard input read as raw bytes (no
// newline translation on any platform), and the cores the process may run
// on. Standard output and standard error are the platform's ByteOutputs
// (app/output.h).
#ifndef ANGLES_APP_BATCH_INPUTS_H
#define ANGLES_APP_BATCH_INPUTS_H

#include <cstddef>

#include "batch_program.h"

namespace angles::app {

// The inputs of the process.
BatchInputs& platformBatchInputs();

// The cores this process may run on (its affinity, where the system has
// one), at least 1.
std::size_t availableCores();

// Which of standard output and standard error are terminals (consoles on
// Windows): the status line of a long run is shown on standard error when it
// is one and standard output is not (unless --progress or --no-progress).
Terminals standardTerminals();

}  // namespace angles::app

#endif  // ANGLES_APP_BATCH_INPUTS_H
