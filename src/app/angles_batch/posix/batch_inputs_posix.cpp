#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/angles_batch/batch_system.h"

namespace angles::app {

namespace {

std::string reasonOf(int error) { return std::strerror(error); }

// A block holds whole lines, but a write that fails part way (a full disk,
// the file size limit) may have taken only the start of one. Where standard
// output is a regular file, that start is cut off again, so that every line
// in the file is whole; elsewhere (a pipe, a device) it cannot be.
void dropPartialLine(const char* block, std::size_t written) {
  std::size_t whole = written;
  while (whole > 0 && block[whole - 1] != '\n') --whole;
  if (whole == written) return;
  struct stat status {};
  if (::fstat(1, &status) != 0 || !S_ISREG(status.st_mode)) return;
  const off_t end = ::lseek(1, 0, SEEK_CUR);
  const auto partial = static_cast<off_t>(written - whole);
  if (end >= partial) static_cast<void>(::ftruncate(1, end - partial));
}

class PosixBatchSystem final : public BatchSystem {
 public:
  bool openInput(const std::string& name, std::string& reason) override {
    if (name == "-") {
      descriptor_ = 0;
      return true;
    }
    do {
      descriptor_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    } while (descriptor_ < 0 && errno == EINTR);
    if (descriptor_ < 0) {
      reason = reasonOf(errno);
      return false;
    }
    return true;
  }

  ReadResult readInput(char* buffer, std::size_t capacity) override {
    for (;;) {
      const ssize_t got = ::read(descriptor_, buffer, capacity);
      if (got >= 0) return {static_cast<std::size_t>(got), false, {}};
      if (errno != EINTR) return {0, true, reasonOf(errno)};
    }
  }

  void closeInput() override {
    if (descriptor_ > 0) ::close(descriptor_);
    descriptor_ = -1;
  }

  WriteResult writeOutput(const char* bytes, std::size_t size) override {
    const char* const first = bytes;
    while (size > 0) {
      const ssize_t written = ::write(1, bytes, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        if (errno == EPIPE) return {WriteOutcome::brokenPipe, {}};
        const int error = errno;
        dropPartialLine(first, static_cast<std::size_t>(bytes - first));
        return {WriteOutcome::failed, reasonOf(error)};
      }
      bytes += written;
      size -= static_cast<std::size_t>(written);
    }
    return {WriteOutcome::written, {}};
  }

  void writeMessage(std::string_view text) override {
    const char* bytes = text.data();
    std::size_t size = text.size();
    while (size > 0) {
      const ssize_t written = ::write(2, bytes, size);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;
      bytes += written;
      size -= static_cast<std::size_t>(written);
    }
  }

 private:
  int descriptor_ = -1;
};

}  // namespace

BatchSystem& platformBatchSystem() {
  static PosixBatchSystem system;
  return system;
}

}  // namespace angles::app
