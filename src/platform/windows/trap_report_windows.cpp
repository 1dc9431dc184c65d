/*
 * Turns a floating-point trap that nothing handled into a failure report on standard output and a
 * fixed exit status. One call installs reportAndExit behind two hooks, the system's unhandled
 * exception filter and reportEscapedFailures, so both routes end the process alike.
 */
#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "angles/app/failure_report.h"
#include "angles/extended_math.h"
#include "src/platform/trap_report.h"

namespace angles::platform {

namespace {

[[noreturn]] void reportAndExit(const Exception& failure) {
  const app::FailureReport report = app::formatFailureReport(failure.className(), failure.message(),
                                                             failure.raiseAddress(), nullptr, 0);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  // The handle is null where the process has no standard output; the report is then skipped and
  // the exit status alone tells of the failure.
  if (out != nullptr && out != INVALID_HANDLE_VALUE) {
    WriteFile(out, report.bytes, static_cast<DWORD>(report.size), &written, nullptr);
  }
  ExitProcess(app::kFailureExitStatus);
}

// An x87 invalid operation, zero divide or overflow arrives as a structured
// exception; any other exception goes on to the system's default handling.
LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  const auto address = reinterpret_cast<std::uintptr_t>(record->ExceptionAddress);
  switch (record->ExceptionCode) {
    case EXCEPTION_FLT_INVALID_OPERATION:
    // The x87 unit signals a register stack overflow or underflow as a kind of invalid operation,
    // so both codes give one report.
    case EXCEPTION_FLT_STACK_CHECK:
      // This never returns, so no case falls through to the next.
      reportAndExit(EInvalidOp(address));
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
      reportAndExit(EDivisionByZero(address));
    case EXCEPTION_FLT_OVERFLOW:
      reportAndExit(EFloatOverflow(address));
    default:
      return EXCEPTION_CONTINUE_SEARCH;
  }
}

}  // namespace

void reportInvalidOperationTraps() {
  // The filter holds for the whole process and replaces the one set before.
  SetUnhandledExceptionFilter(onUnhandledException);
  reportEscapedFailures(reportAndExit);
}

}  // namespace angles::platform
