#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "src/batch/batch_inputs.h"
#include "src/platform/posix/descriptors_posix.h"
#include "src/platform/posix/stopping_signals_posix.h"

namespace angles::batch {

using namespace angles::stream;

namespace {

std::string reasonOf(int error) { return std::strerror(error); }

class PosixBatchInputs final : public BatchInputs, public PositionalInput {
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
    descriptor_ = platform::aboveStandardStreams(descriptor_);
    if (descriptor_ < 0) {
      reason = reasonOf(errno);
      return false;
    }
    return true;
  }

  // A read that would wait, waits in poll beside the stopping signals'
  // descriptor, so that a signal taken by any thread ends the wait.
  ReadResult readInput(char* buffer, std::size_t capacity) override {
    for (;;) {
      if (platform::stoppingSignalCame()) return {0, false, {}, true};
      const int wake = platform::stoppingSignalDescriptor();
      if (wake >= 0) {
        pollfd polled[2] = {{descriptor_, POLLIN, 0}, {wake, POLLIN, 0}};
        const int ready = ::poll(polled, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready > 0 && polled[0].revents == 0) continue;  // only the signal: seen above
        // Anything else (a failed poll, POLLNVAL for a descriptor that is
        // not open) is the read's to report.
      }
      const ssize_t got = ::read(descriptor_, buffer, capacity);
      if (got >= 0) return {static_cast<std::size_t>(got), false, {}};
      if (errno != EINTR) return {0, true, reasonOf(errno)};
    }
  }

  // Nothing to read yet from a pipe or a terminal: poll, without waiting,
  // sees no byte and no end. A file, or anything poll cannot tell about,
  // never waits.
  bool readWouldWait() override {
    pollfd polled{descriptor_, POLLIN, 0};
    int ready = 0;
    do {
      ready = ::poll(&polled, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready == 0;
  }

  // A regular file, from where a read would begin: its chunks are read with
  // pread, which moves no shared offset, so any number of threads may. A
  // file whose size says nothing of its bytes (those of /proc report 0), or
  // that cannot be read at an offset, is read in turn instead.
  PositionalInput* positionalInput(std::uint64_t& start, std::uint64_t& size) override {
    struct stat status {};
    if (fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
    if (status.st_size <= 0) return nullptr;
    const off_t offset = ::lseek(descriptor_, 0, SEEK_CUR);
    if (offset < 0) return nullptr;
    char probe = 0;
    if (::pread(descriptor_, &probe, 0, offset) < 0) return nullptr;
    start = static_cast<std::uint64_t>(offset);
    const auto length = static_cast<std::uint64_t>(status.st_size);
    size = length > start ? length - start : 0;
    return this;
  }

  // A regular file whose size means its bytes, from where a read begins.
  bool sizeInTurn(std::uint64_t& size) override {
    struct stat status {};
    if (fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    if (status.st_size <= 0) return false;
    const off_t offset = ::lseek(descriptor_, 0, SEEK_CUR);
    if (offset < 0) return false;
    const auto length = static_cast<std::uint64_t>(status.st_size);
    const auto start = static_cast<std::uint64_t>(offset);
    size = length > start ? length - start : 0;
    return true;
  }

  bool readAt(std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got,
              std::string& reason) override {
    for (;;) {
      const ssize_t n = ::pread(descriptor_, buffer, capacity, static_cast<off_t>(offset));
      if (n >= 0) {
        got = static_cast<std::size_t>(n);
        return true;
      }
      if (errno != EINTR) {
        reason = reasonOf(errno);
        return false;
      }
    }
  }

  // pread moved no offset: standard input, which a reader after this process
  // may share, is left where reading it in turn would have left it.
  void positionalReadTo(std::uint64_t offset) override {
    static_cast<void>(::lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET));
  }

  // Standard input (descriptor 0) stays open; a file is never 0 to 2.
  void closeInput() override {
    if (descriptor_ > 2) ::close(descriptor_);
    descriptor_ = -1;
  }

 private:
  int descriptor_ = -1;
};

}  // namespace

BatchInputs& platformBatchInputs() {
  static PosixBatchInputs inputs;
  return inputs;
}

}  // namespace angles::batch
