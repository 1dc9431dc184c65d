#include <csignal>
#include <cstdint>

#include <unistd.h>

#include "extended_math.h"
#include "failure_report.h"
#include "trap_report.h"

namespace angles::app {

namespace {

// Runs on the trapping thread, in a signal handler: formatting is plain
// integer work on a local buffer, then one write and _exit, all of them safe
// there. Other floating-point signals keep their default action.
void onFloatingPointSignal(int signal, siginfo_t* info, void* /*context*/) {
  if (info->si_code != FPE_FLTINV) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  const EInvalidOp failure(reinterpret_cast<std::uintptr_t>(info->si_addr));
  const FailureReport report = formatFailureReport(failure.className(), failure.message(),
                                                   failure.raiseAddress(), nullptr, 0);
  const char* bytes = report.bytes;
  std::size_t size = report.size;
  while (size > 0) {
    const ssize_t written = ::write(1, bytes, size);
    if (written <= 0) break;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  _exit(kFailureExitStatus);
}

}  // namespace

void reportInvalidOperationTraps() {
  struct sigaction action {};
  action.sa_sigaction = onFloatingPointSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
}

}  // namespace angles::app
