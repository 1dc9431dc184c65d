// POSIX front end: the arguments arrive split, standard output is file
// descriptor 1.
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "src/app/main_routine.h"
#include "src/platform/trap_report.h"

namespace {

// Standard output for the one line of a run. The program ignores every
// failure of its write (the status stays 0), so it needs no reason for one:
// the platform's general output, which words the system's reason as a
// std::string for angles-batch, would pull the string and exception
// machinery of the C++ library into this static image, and every run maps
// the image's pages. The bytes written are the same: the whole line, again
// after an interruption, and a part line left as it is.
class LineOutput final : public angles::app::ByteOutput {
 public:
  angles::app::WriteResult write(const char* bytes, std::size_t size) override {
    while (size > 0) {
      const ssize_t written = ::write(1, bytes, size);
      if (written < 0 && errno == EINTR) continue;
      if (written < 0 && errno == EPIPE) return {angles::app::WriteOutcome::brokenPipe, {}};
      if (written <= 0) return {angles::app::WriteOutcome::failed, {}};
      bytes += written;
      size -= static_cast<std::size_t>(written);
    }
    return {angles::app::WriteOutcome::written, {}};
  }
};

}  // namespace

int main(int argc, char** argv) {
  // A closed reading end must not kill the run: the write fails quietly
  // instead and the exit status stays 0.
  std::signal(SIGPIPE, SIG_IGN);
  angles::platform::reportInvalidOperationTraps();
  const std::size_t count = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
  LineOutput out;
  return angles::app::runMainRoutine(count, argv + 1, out);
}
