// Which of the standard outputs are terminals (consoles on Windows), and
// what the status line needs to know of standard error's: its width and
// whether it obeys the escape sequences that move the cursor and erase.
#ifndef ANGLES_PLATFORM_TERMINALS_H
#define ANGLES_PLATFORM_TERMINALS_H

#include <cstddef>

namespace angles::platform {

// A terminal's width in columns as it is now; 0 where it is not known (not
// a terminal).
using ColumnsReader = std::size_t (*)();

struct Terminals {
  bool standardOutput = false;
  bool standardError = false;
  // Standard error's width, read again at every redraw of the status line,
  // so that a resized terminal is followed; null where unknown.
  ColumnsReader errorColumns = nullptr;
  // Whether standard error obeys ECMA-48's cursor up (CSI n A) and erase to
  // the end of the screen (CSI J), as every terminal emulator does; an old
  // console or a dumb terminal gets carriage returns and blanks instead.
  bool errorEscapes = true;
};

// Read once, at the start of a run: a program shows a status line on
// standard error only when that is a terminal and standard output is not.
// On Windows, a console's processing of escape sequences is turned on for
// standard error where the console has it (Windows 10 on).
Terminals standardTerminals();

// Standard error's width now: TIOCGWINSZ on POSIX, the console window's on
// Windows; 0 where it is not a terminal.
std::size_t standardErrorColumns();

}  // namespace angles::platform

#endif  // ANGLES_PLATFORM_TERMINALS_H
