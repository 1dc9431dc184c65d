// Which of the standard outputs are terminals (consoles on Windows).
#ifndef ANGLES_PLATFORM_TERMINALS_H
#define ANGLES_PLATFORM_TERMINALS_H

namespace angles::platform {

struct Terminals {
  bool standardOutput = false;
  bool standardError = false;
};

// Read once, at the start of a run: a program shows a status line on
// standard error only when that is a terminal and standard output is not.
Terminals standardTerminals();

}  // namespace angles::platform

#endif  // ANGLES_PLATFORM_TERMINALS_H
