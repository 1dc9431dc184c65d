#include <csignal>
#include <cstdint>
#include <cstdlib>

#include <unistd.h>

#include "angles/app/failure_report.h"
#include "angles/extended_math.h"
#include "src/platform/trap_report.h"

namespace angles::platform {

namespace {

// Formatting is plain integer work on a local buffer, then one write and
// _exit, all of them safe in a signal handler.
[[noreturn]] void reportAndExit(const Exception& failure) {
  const app::FailureReport report = app::formatFailureReport(failure.className(), failure.message(),
                                                             failure.raiseAddress(), nullptr, 0);
  const char* bytes = report.bytes;
  std::size_t size = report.size;
  while (size > 0) {
    const ssize_t written = ::write(1, bytes, size);
    if (written <= 0) break;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  _exit(app::kFailureExitStatus);
}

// Runs on the trapping thread, in a signal handler. The x87's unmasked
// exceptions each have their failure; other floating-point signals keep their
// default action.
void onFloatingPointSignal(int signal, siginfo_t* info, void* /*context*/) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  switch (info->si_code) {
    case FPE_FLTINV:
      reportAndExit(EInvalidOp(address));
    case FPE_FLTDIV:
      reportAndExit(EDivisionByZero(address));
    case FPE_FLTOVF:
      reportAndExit(EFloatOverflow(address));
    default:
      break;
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void reportInvalidOperationTraps() {
  struct sigaction action {};
  action.sa_sigaction = onFloatingPointSignal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
  reportEscapedFailures(reportAndExit);
}

}  // namespace angles::platform
