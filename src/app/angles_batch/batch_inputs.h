// The platform's BatchSystem: files and standard input read as raw bytes,
// standard output and standard error written as raw bytes (no newline
// translation on any platform).
#ifndef ANGLES_APP_BATCH_SYSTEM_H
#define ANGLES_APP_BATCH_SYSTEM_H

#include "app/angles_batch/batch_program.h"

namespace angles::app {

// The one system of the process; its first use sets up the standard streams.
BatchSystem& platformBatchSystem();

}  // namespace angles::app

#endif  // ANGLES_APP_BATCH_SYSTEM_H
