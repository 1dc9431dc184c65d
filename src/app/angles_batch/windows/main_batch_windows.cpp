// Windows entry point of angles-batch: the arguments come from the one
// command-line string, split by the same rules as for angles (so a quoted
// path with blanks is one file, and backslashes are ordinary).
#include <windows.h>

#include "angles/app/command_line.h"
#include "angles/app/output.h"
#include "angles/platform/standard_streams.h"
#include "angles/platform/trap_report.h"
#include "batch_inputs.h"
#include "console_break_windows.h"

int main() {
  angles::app::reportInvalidOperationTraps();
  // Ctrl-C or Ctrl-Break: the output ends at a line end, then the process
  // ends as the console would have ended it.
  const std::atomic<bool>& interrupted = angles::app::catchConsoleBreaks();
  const angles::app::CommandLine commandLine = angles::app::splitCommandLine(GetCommandLineA());
  const int status = angles::app::runBatchProgram(
      commandLine.arguments, ANGLES_VERSION, angles::app::availableCores(),
      angles::app::platformBatchInputs(),
      angles::app::standardOutput(angles::app::PartialLine::cutOff), angles::app::standardError(),
      &interrupted, angles::app::standardTerminals());
  angles::app::endByConsoleBreak();
  return status;
}
