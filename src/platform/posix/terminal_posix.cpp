// Which standard streams are terminals, and standard error's width, for the
// status line.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "src/platform/terminals.h"

namespace angles::platform {

namespace {

// TERM=dumb (an editor's shell buffer, for one) moves no cursor and erases
// nothing: there the line is covered with blanks.
bool obeysEscapes() {
  const char* term = std::getenv("TERM");
  return term == nullptr || std::strcmp(term, "dumb") != 0;
}

}  // namespace

Terminals standardTerminals() {
  Terminals terminals;
  terminals.standardOutput = isatty(STDOUT_FILENO) == 1;
  terminals.standardError = isatty(STDERR_FILENO) == 1;
  terminals.errorColumns = &standardErrorColumns;
  terminals.errorEscapes = obeysEscapes();
  return terminals;
}

// One ioctl: cheap enough for every redraw, four times a second, which
// follows a resize without a SIGWINCH handler.
std::size_t standardErrorColumns() {
  struct winsize size {};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace angles::platform
