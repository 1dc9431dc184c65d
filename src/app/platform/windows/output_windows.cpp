#include <windows.h>

#include "app/output.h"

namespace angles::app {

namespace {

// WriteFile takes bytes as they are: no text-mode translation of line ends.
void writeToStandardOutputHandle(void* /*context*/, const char* bytes, std::size_t size) {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  while (size > 0) {
    DWORD written = 0;
    const DWORD chunk = size > 0x10000 ? 0x10000 : static_cast<DWORD>(size);
    if (!WriteFile(handle, bytes, chunk, &written, nullptr) || written == 0) return;  // ignored
    bytes += written;
    size -= written;
  }
}

}  // namespace

OutputSink standardOutput() { return {writeToStandardOutputHandle, nullptr}; }

}  // namespace angles::app
