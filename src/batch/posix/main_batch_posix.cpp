// POSIX entry point of angles-batch.
#include <csignal>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "angles/angles_version.h"
#include "angles/app/output.h"
#include "src/batch/batch_inputs.h"
#include "src/platform/cores.h"
#include "src/platform/posix/stopping_signals_posix.h"
#include "src/platform/standard_streams.h"
#include "src/platform/terminals.h"
#include "src/platform/trap_report.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // One heap for every thread: the workers take no memory as they convert,
  // and a heap of its own would only cost each of them its mapping (and
  // unmapping) as it ends, one after another under the process's memory
  // lock, where the run waits for them.
  mallopt(M_ARENA_MAX, 1);
#endif
  // A reader that has gone shows as EPIPE from write, which ends the run
  // quietly, instead of as a signal.
  std::signal(SIGPIPE, SIG_IGN);
  // Past the file size limit, likewise: EFBIG from write, reported as a
  // failed write, rather than a signal that ends the run without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  angles::platform::reportInvalidOperationTraps();
  // SIGINT, SIGTERM or SIGHUP: the output ends at a line end, and then the
  // process ends by the signal (runBatchProgram has joined its threads).
  const std::atomic<bool>& interrupted = angles::platform::catchStoppingSignals();
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int status = angles::batch::runBatchProgram(
      arguments, ANGLES_VERSION, angles::platform::availableCores(),
      angles::batch::platformBatchInputs(),
      angles::platform::standardOutput(angles::platform::PartialLine::cutOff),
      angles::platform::standardError(), &interrupted, angles::platform::standardTerminals());
  angles::platform::endByStoppingSignal();
  return status;
}
