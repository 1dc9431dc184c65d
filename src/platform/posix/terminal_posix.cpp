// Which standard streams are terminals, for the status line.
#include <unistd.h>

#include "src/platform/terminals.h"

namespace angles::platform {

Terminals standardTerminals() { return {isatty(STDOUT_FILENO) == 1, isatty(STDERR_FILENO) == 1}; }

}  // namespace angles::platform
