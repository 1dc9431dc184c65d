// Which standard streams are consoles, for the status line: a console
// handle has a mode, a file or a pipe has none.
#include <windows.h>

#include "src/platform/terminals.h"

namespace angles::platform {

namespace {

bool isConsole(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

Terminals standardTerminals() {
  return {isConsole(STD_OUTPUT_HANDLE), isConsole(STD_ERROR_HANDLE)};
}

}  // namespace angles::platform
