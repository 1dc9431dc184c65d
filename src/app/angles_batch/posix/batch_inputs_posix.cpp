/*
 * Reads one input at a time through a single descriptor that openInput sets and readInput uses;
 * closeInput must come before the next openInput, or the old descriptor leaks.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/angles_batch/batch_inputs.h"

namespace angles::app {

namespace {

std::string reasonOf(int error) { return std::strerror(error); }

class PosixBatchInputs final : public BatchInputs {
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
      // May be fewer bytes than `capacity` before the end; only 0 means the end.
      if (got >= 0) return {static_cast<std::size_t>(got), false, {}};
      if (errno != EINTR) return {0, true, reasonOf(errno)};
    }
  }

  void closeInput() override {
    // Descriptor 0, borrowed for "-", stays open; -1, left by a failed open or an earlier close,
    // is skipped.
    if (descriptor_ > 0) ::close(descriptor_);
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

}  // namespace angles::app
