#include <windows.h>

#include <cstdint>

#include "extended_math.h"
#include "failure_report.h"
#include "trap_report.h"

namespace angles::app {

namespace {

// An x87 invalid operation arrives as a structured exception; any other
// exception goes on to the system's default handling.
LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  if (record->ExceptionCode != EXCEPTION_FLT_INVALID_OPERATION &&
      record->ExceptionCode != EXCEPTION_FLT_STACK_CHECK) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  const EInvalidOp failure(reinterpret_cast<std::uintptr_t>(record->ExceptionAddress));
  const FailureReport report = formatFailureReport(failure.className(), failure.message(),
                                                   failure.raiseAddress(), nullptr, 0);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  if (out != nullptr && out != INVALID_HANDLE_VALUE) {
    WriteFile(out, report.bytes, static_cast<DWORD>(report.size), &written, nullptr);
  }
  ExitProcess(kFailureExitStatus);
}

}  // namespace

void reportInvalidOperationTraps() { SetUnhandledExceptionFilter(onUnhandledException); }

}  // namespace angles::app
