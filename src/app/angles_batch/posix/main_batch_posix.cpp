// POSIX entry point of angles-batch.
#include <csignal>
#include <string>
#include <vector>

#include "angles/app/output.h"
#include "angles/platform/standard_streams.h"
#include "angles/platform/trap_report.h"
#include "batch_inputs.h"
#include "stopping_signals_posix.h"

int main(int argc, char** argv) {
  // A reader that has gone shows as EPIPE from write, which ends the run
  // quietly, instead of as a signal.
  std::signal(SIGPIPE, SIG_IGN);
  // Past the file size limit, likewise: EFBIG from write, reported as a
  // failed write, rather than a signal that ends the run without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  angles::app::reportInvalidOperationTraps();
  // SIGINT, SIGTERM or SIGHUP: the output ends at a line end, and then the
  // process ends by the signal (runBatchProgram has joined its threads).
  const std::atomic<bool>& interrupted = angles::app::catchStoppingSignals();
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int status = angles::app::runBatchProgram(
      arguments, ANGLES_VERSION, angles::app::availableCores(), angles::app::platformBatchInputs(),
      angles::app::standardOutput(angles::app::PartialLine::cutOff), angles::app::standardError(),
      &interrupted, angles::app::standardTerminals());
  angles::app::endByStoppingSignal();
  return status;
}
