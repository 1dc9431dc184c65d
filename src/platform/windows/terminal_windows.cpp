// Which standard streams are consoles, and standard error's width, for the
// status line: a console handle has a mode, a file or a pipe has none.
#include <windows.h>

#include "src/platform/terminals.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace angles::platform {

namespace {

bool isConsole(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

// The console's own processing of escape sequences (Windows 10 on), so that
// the status line is erased as on a terminal, also over the rows it took
// when the window was narrowed. It is left on at the end: the shells set
// the mode they want at each prompt. An older console refuses it, and gets
// carriage returns and blanks.
bool escapesTurnedOn() {
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr || GetConsoleMode(handle, &mode) == 0) {
    return false;
  }
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  return SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace

Terminals standardTerminals() {
  Terminals terminals;
  terminals.standardOutput = isConsole(STD_OUTPUT_HANDLE);
  terminals.standardError = isConsole(STD_ERROR_HANDLE);
  terminals.errorColumns = &standardErrorColumns;
  terminals.errorEscapes = terminals.standardError && escapesTurnedOn();
  return terminals;
}

// The visible window's width, not the buffer's (which may be far wider).
std::size_t standardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) == 0) return 0;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? static_cast<std::size_t>(columns) : 0;
}

}  // namespace angles::platform
