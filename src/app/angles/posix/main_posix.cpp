// POSIX front end: the arguments arrive split, standard output is file
// descriptor 1.
#include <csignal>

#include "angles/platform/standard_streams.h"
#include "angles/platform/trap_report.h"
#include "main_routine.h"

int main(int argc, char** argv) {
  // A closed reading end must not kill the run: the write fails quietly
  // instead and the exit status stays 0.
  std::signal(SIGPIPE, SIG_IGN);
  angles::app::reportInvalidOperationTraps();
  const std::size_t count = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
  return angles::app::runMainRoutine(count, argv + 1,
                                     angles::app::standardOutput(angles::app::PartialLine::kept));
}
