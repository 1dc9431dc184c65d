#include <windows.h>

#include <string>

#include "angles/app/output.h"
#include "src/platform/standard_streams.h"
#include "src/platform/windows/windows_error_text.h"

namespace angles::platform {

std::string errorText(DWORD error) {
  char text[512];
  DWORD size = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                              error, 0, text, sizeof text, nullptr);
  while (size > 0 && (text[size - 1] == '\r' || text[size - 1] == '\n' || text[size - 1] == ' ' ||
                      text[size - 1] == '.')) {
    --size;
  }
  if (size == 0) return "error " + std::to_string(error);
  return {text, size};
}

namespace {

// At most 64 KiB per call: some consoles refuse larger writes.
constexpr DWORD kLargestChunk = 0x10000;

// WriteFile takes bytes as they are: there is no text mode to translate line
// ends at this level. A partial line is left as it is (the handle may be
// anything, and cutting a file back is not done here).
class HandleOutput final : public app::ByteOutput {
 public:
  HandleOutput(DWORD which, const char* name) : which_(which), name_(name) {}

  app::WriteResult write(const char* bytes, std::size_t size) override {
    const HANDLE handle = GetStdHandle(which_);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
      return {app::WriteOutcome::failed, std::string(name_) + " is not open"};
    }
    while (size > 0) {
      DWORD written = 0;
      const DWORD chunk = size > kLargestChunk ? kLargestChunk : static_cast<DWORD>(size);
      if (WriteFile(handle, bytes, chunk, &written, nullptr) == 0) {
        const DWORD error = GetLastError();
        // The reader has gone: "the pipe is being closed" on Windows, "not
        // connected" where the pipe is a POSIX one underneath (Wine).
        if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
            error == ERROR_PIPE_NOT_CONNECTED) {
          return {app::WriteOutcome::brokenPipe, {}};
        }
        return {app::WriteOutcome::failed, errorText(error)};
      }
      if (written == 0) return {app::WriteOutcome::failed, "no bytes were written"};
      bytes += written;
      size -= written;
    }
    return {app::WriteOutcome::written, {}};
  }

 private:
  DWORD which_;
  const char* name_;
};

}  // namespace

app::ByteOutput& standardOutput(PartialLine /*partial*/) {
  static HandleOutput output(STD_OUTPUT_HANDLE, "standard output");
  return output;
}

app::ByteOutput& standardError() {
  static HandleOutput error(STD_ERROR_HANDLE, "standard error");
  return error;
}

}  // namespace angles::platform
