// The signals that stop a run of angles-batch: SIGINT, SIGTERM and SIGHUP.
// The first of them only asks the run to stop: no more input is read, the
// block of output being written is finished (it ends at a line end), and
// then the process ends as the signal would have ended it, with the same
// status. Any stopping signal after that ends the process at once.
#ifndef ANGLES_PLATFORM_STOPPING_SIGNALS_POSIX_H
#define ANGLES_PLATFORM_STOPPING_SIGNALS_POSIX_H

#include <atomic>

namespace angles::platform {

// Catches the stopping signals (those not ignored at the start: a run
// started with SIGHUP ignored keeps it so). The flag is set by the first.
const std::atomic<bool>& catchStoppingSignals();

// A descriptor that becomes readable once a stopping signal has come, for a
// read to wait on beside its input: the signal may be taken by any thread,
// and only the one that takes it sees an interrupted system call. -1 before
// catchStoppingSignals.
int stoppingSignalDescriptor();

bool stoppingSignalCame();

// If a stopping signal came: ends the process by its default action, now.
void endByStoppingSignal();

}  // namespace angles::platform

#endif  // ANGLES_PLATFORM_STOPPING_SIGNALS_POSIX_H
