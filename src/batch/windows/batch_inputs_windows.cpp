#include <windows.h>

#include "src/batch/batch_inputs.h"
#include "src/platform/windows/console_break_windows.h"
#include "src/platform/windows/windows_error_text.h"

namespace angles::batch {

using namespace angles::stream;

namespace {

constexpr DWORD kLargestChunk = 1u << 20;

DWORD chunkOf(std::size_t size) {
  return size > kLargestChunk ? kLargestChunk : static_cast<DWORD>(size);
}

bool usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// ReadFile moves bytes as they are: there is no text mode to translate CR LF
// at this level, so input is binary.
class WindowsBatchInputs final : public BatchInputs {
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
      reason = platform::errorText(GetLastError());
      return false;
    }
    return true;
  }

  ReadResult readInput(char* buffer, std::size_t capacity) override {
    DWORD got = 0;
    if (platform::consoleBreakCame()) return {0, false, {}, true};
    platform::beginWaitingRead();
    const BOOL read = ReadFile(input_, buffer, chunkOf(capacity), &got, nullptr);
    platform::endWaitingRead();
    if (platform::consoleBreakCame()) return {0, false, {}, true};
    lastReadShort_ = got < chunkOf(capacity);
    if (read == 0) {
      const DWORD error = GetLastError();
      // The writing end of a pipe has closed: that is its end.
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, false, {}};
      return {0, true, platform::errorText(error)};
    }
    return {got, false, {}};
  }

  // A pipe with no bytes in it yet, or a console (whose reads wait for a
  // line typed): the lines so far are answered first.
  bool readWouldWait() override {
    switch (GetFileType(input_)) {
      case FILE_TYPE_PIPE: {
        DWORD available = 0;
        if (PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr) != 0) {
          return available == 0;
        }
        // A pipe whose writer has gone: the read gives its end. A pipe that
        // cannot be peeked into (Wine's, over a POSIX one): a short read
        // took all there was.
        return GetLastError() != ERROR_BROKEN_PIPE && lastReadShort_;
      }
      case FILE_TYPE_CHAR:
        return true;
      default:
        return false;
    }
  }

  // A file on a disk, from where a read begins (a pipe or a console has no
  // size).
  bool sizeInTurn(std::uint64_t& size) override {
    if (GetFileType(input_) != FILE_TYPE_DISK) return false;
    LARGE_INTEGER length{};
    LARGE_INTEGER offset{};
    if (GetFileSizeEx(input_, &length) == 0) return false;
    if (SetFilePointerEx(input_, LARGE_INTEGER{}, &offset, FILE_CURRENT) == 0) return false;
    if (length.QuadPart <= 0 || offset.QuadPart < 0) return false;
    const auto total = static_cast<std::uint64_t>(length.QuadPart);
    const auto start = static_cast<std::uint64_t>(offset.QuadPart);
    size = total > start ? total - start : 0;
    return true;
  }

  void closeInput() override {
    lastReadShort_ = false;
    if (ownHandle_ && usable(input_)) CloseHandle(input_);
    input_ = INVALID_HANDLE_VALUE;
    ownHandle_ = false;
  }

 private:
  HANDLE input_ = INVALID_HANDLE_VALUE;
  bool ownHandle_ = false;
  bool lastReadShort_ = false;
};

}  // namespace

BatchInputs& platformBatchInputs() {
  static WindowsBatchInputs inputs;
  return inputs;
}

}  // namespace angles::batch
