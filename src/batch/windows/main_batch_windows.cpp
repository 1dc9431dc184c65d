// Windows entry point of angles-batch: the arguments come from the one
// command-line string, split by the same rules as for angles (so a quoted
// path with blanks is one file, and backslashes are ordinary).
#include <windows.h>

#include "angles/angles_version.h"
#include "angles/app/output.h"
#include "src/batch/batch_inputs.h"
#include "src/platform/command_line.h"
#include "src/platform/cores.h"
#include "src/platform/standard_streams.h"
#include "src/platform/terminals.h"
#include "src/platform/trap_report.h"
#include "src/platform/windows/console_break_windows.h"

int main() {
  angles::platform::reportInvalidOperationTraps();
  // Ctrl-C or Ctrl-Break: the output ends at a line end, then the process
  // ends as the console would have ended it.
  const std::atomic<bool>& interrupted = angles::platform::catchConsoleBreaks();
  const angles::platform::CommandLine commandLine =
      angles::platform::splitCommandLine(GetCommandLineA());
  const int status = angles::batch::runBatchProgram(
      commandLine.arguments, ANGLES_VERSION, angles::platform::availableCores(),
      angles::batch::platformBatchInputs(),
      angles::platform::standardOutput(angles::platform::PartialLine::cutOff),
      angles::platform::standardError(), &interrupted, angles::platform::standardTerminals());
  angles::platform::endByConsoleBreak();
  return status;
}
