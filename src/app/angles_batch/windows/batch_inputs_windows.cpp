#include <windows.h>

#include "app/angles_batch/batch_system.h"

namespace angles::app {

namespace {

// The system's message for an error code, without its closing period and
// line end; the number if there is no message.
std::string reasonOf(DWORD error) {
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

constexpr DWORD kLargestChunk = 1u << 20;

DWORD chunkOf(std::size_t size) {
  return size > kLargestChunk ? kLargestChunk : static_cast<DWORD>(size);
}

bool usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// ReadFile and WriteFile move bytes as they are: there is no text mode to
// translate CR LF at this level, so input and output are binary.
class WindowsBatchSystem final : public BatchSystem {
 public:
  bool openInput(const std::string& name, std::string& reason) override {
    ownHandle_ = name != "-";
    if (!ownHandle_) {
      input_ = GetStdHandle(STD_INPUT_HANDLE);
      if (!usable(input_)) {
        reason = "standard input is not open";
        return false;
      }
      return true;
    }
    input_ = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (!usable(input_)) {
      reason = reasonOf(GetLastError());
      return false;
    }
    return true;
  }

  ReadResult readInput(char* buffer, std::size_t capacity) override {
    DWORD got = 0;
    if (ReadFile(input_, buffer, chunkOf(capacity), &got, nullptr) == 0) {
      const DWORD error = GetLastError();
      // The writing end of a pipe has closed: that is its end.
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, false, {}};
      return {0, true, reasonOf(error)};
    }
    return {got, false, {}};
  }

  void closeInput() override {
    if (ownHandle_ && usable(input_)) CloseHandle(input_);
    input_ = INVALID_HANDLE_VALUE;
    ownHandle_ = false;
  }

  WriteResult writeOutput(const char* bytes, std::size_t size) override {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!usable(out)) return {WriteOutcome::failed, "standard output is not open"};
    while (size > 0) {
      DWORD written = 0;
      if (WriteFile(out, bytes, chunkOf(size), &written, nullptr) == 0) {
        const DWORD error = GetLastError();
        // The reader has gone: "the pipe is being closed" on Windows, "not
        // connected" where the pipe is a POSIX one underneath (Wine).
        if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
            error == ERROR_PIPE_NOT_CONNECTED) {
          return {WriteOutcome::brokenPipe, {}};
        }
        return {WriteOutcome::failed, reasonOf(error)};
      }
      bytes += written;
      size -= written;
    }
    return {WriteOutcome::written, {}};
  }

  void writeMessage(std::string_view text) override {
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (!usable(err)) return;
    const char* bytes = text.data();
    std::size_t size = text.size();
    while (size > 0) {
      DWORD written = 0;
      if (WriteFile(err, bytes, chunkOf(size), &written, nullptr) == 0 || written == 0) return;
      bytes += written;
      size -= written;
    }
  }

 private:
  HANDLE input_ = INVALID_HANDLE_VALUE;
  bool ownHandle_ = false;
};

}  // namespace

BatchSystem& platformBatchSystem() {
  static WindowsBatchSystem system;
  return system;
}

}  // namespace angles::app
