// Ctrl-C and Ctrl-Break in the console of a run of angles-batch, as SIGINT
// is on POSIX: the first only asks the run to stop (no more input is read,
// the block of output being written is finished, so the output ends at a
// line end), and then the process ends with the status the console's own
// handling gives, STATUS_CONTROL_C_EXIT. A second one ends it at once.
#ifndef ANGLES_PLATFORM_CONSOLE_BREAK_WINDOWS_H
#define ANGLES_PLATFORM_CONSOLE_BREAK_WINDOWS_H

#include <atomic>

namespace angles::platform {

// Installs the handler; the flag is set by the first Ctrl-C or Ctrl-Break.
const std::atomic<bool>& catchConsoleBreaks();

// Around a read that may wait: a break that comes meanwhile cancels it
// (the read then fails with ERROR_OPERATION_ABORTED). Called on the thread
// that reads, the one that called catchConsoleBreaks.
void beginWaitingRead();
void endWaitingRead();

bool consoleBreakCame();

// If a break came: ends the process as the console would have.
void endByConsoleBreak();

}  // namespace angles::platform

#endif  // ANGLES_PLATFORM_CONSOLE_BREAK_WINDOWS_H
