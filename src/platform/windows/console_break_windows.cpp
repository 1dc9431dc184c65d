#include "console_break_windows.h"

#include <windows.h>

namespace angles::platform {

namespace {

// The status a process ends with when the console's default handler ends
// it for Ctrl-C (STATUS_CONTROL_C_EXIT).
constexpr UINT kControlCExit = 0xC000013Au;

std::atomic<bool> gBreak{false};
std::atomic<bool> gReading{false};
HANDLE gReader = nullptr;  // the reading thread, to cancel its wait

// Runs on a thread of its own, which the system starts for the event.
BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (gBreak.exchange(true)) ExitProcess(kControlCExit);  // the second: at once
  // Only a read is cancelled: a write in progress goes on to its end.
  if (gReading.load() && gReader != nullptr) CancelSynchronousIo(gReader);
  return TRUE;
}

}  // namespace

const std::atomic<bool>& catchConsoleBreaks() {
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &gReader, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
  return gBreak;
}

void beginWaitingRead() { gReading.store(true); }

void endWaitingRead() { gReading.store(false); }

bool consoleBreakCame() { return gBreak.load(std::memory_order_relaxed); }

void endByConsoleBreak() {
  if (gBreak.load()) ExitProcess(kControlCExit);
}

}  // namespace angles::platform
