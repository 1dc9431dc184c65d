/*
 * Supplies a sink that keeps no state and writes its bytes straight to descriptor 1.
 */
#include <cerrno>

#include <unistd.h>

#include "app/output.h"

namespace angles::app {

namespace {

void writeToDescriptorOne(void* /*context*/, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(1, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // closed, full or broken: ignored
    }
    // write may take fewer bytes than asked: after 4 of 10, the next pass sends the remaining 6.
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace

OutputSink standardOutput() { return {writeToDescriptorOne, nullptr}; }

}  // namespace angles::app
