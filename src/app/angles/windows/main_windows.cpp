// Windows front end: the arguments come from the one command-line string,
// split by this program's own rules (not the C runtime's, which treats
// backslashes before quotes specially); standard output is the console
// handle, written as raw bytes.
#include <windows.h>

#include <vector>

#include "angles/app/command_line.h"
#include "angles/platform/standard_streams.h"
#include "angles/platform/trap_report.h"
#include "main_routine.h"

int main() {
  angles::app::reportInvalidOperationTraps();
  const angles::app::CommandLine commandLine = angles::app::splitCommandLine(GetCommandLineA());
  std::vector<const char*> arguments;
  arguments.reserve(commandLine.arguments.size());
  for (const std::string& argument : commandLine.arguments) arguments.push_back(argument.c_str());
  return angles::app::runMainRoutine(arguments.size(), arguments.data(),
                                     angles::app::standardOutput(angles::app::PartialLine::kept));
}
