// Whether standard error is a console, for the status line: a console
// handle has a mode, a file or a pipe has none.
#include <windows.h>

#include "batch_inputs.h"

namespace angles::app {

bool standardErrorIsTerminal() {
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace angles::app
