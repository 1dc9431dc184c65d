// Whether standard error is a terminal, for the status line.
#include <unistd.h>

#include "batch_inputs.h"

namespace angles::app {

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace angles::app
