// Windows front end: the arguments come from the one command-line string,
// split by this program's own rules (not the C runtime's, which treats
// backslashes before quotes specially); standard output is the console
// handle, written as raw bytes.
#include <windows.h>

#include <vector>

#include "src/app/main_routine.h"
#include "src/platform/command_line.h"
#include "src/platform/standard_streams.h"
#include "src/platform/trap_report.h"

int main() {
  angles::platform::reportInvalidOperationTraps();
  const angles::platform::CommandLine commandLine =
      angles::platform::splitCommandLine(GetCommandLineA());
  std::vector<const char*> arguments;
  arguments.reserve(commandLine.arguments.size());
  for (const std::string& argument : commandLine.arguments) arguments.push_back(argument.c_str());
  return angles::app::runMainRoutine(
      arguments.size(), arguments.data(),
      angles::platform::standardOutput(angles::platform::PartialLine::kept));
}
