// Which standard streams are terminals, for the status line.
#include <unistd.h>

#include "batch_inputs.h"

namespace angles::app {

Terminals standardTerminals() { return {isatty(STDOUT_FILENO) == 1, isatty(STDERR_FILENO) == 1}; }

}  // namespace angles::app
