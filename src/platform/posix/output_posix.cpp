#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "angles/app/output.h"
#include "src/platform/standard_streams.h"

namespace angles::platform {

namespace {

// A write that fails part way (a full disk, the file size limit) may have
// taken only the start of a line. Where the descriptor is a regular file,
// that start is cut off again; elsewhere (a pipe, a device) it cannot be.
void cutPartialLine(int descriptor, const char* bytes, std::size_t written) {
  std::size_t whole = written;
  while (whole > 0 && bytes[whole - 1] != '\n') --whole;
  if (whole == written) return;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return;
  const off_t end = ::lseek(descriptor, 0, SEEK_CUR);
  const auto partial = static_cast<off_t>(written - whole);
  // A failed cut leaves the partial line; the write's own failure is what is
  // reported, so the result is only looked at to satisfy fortified headers.
  if (end >= partial && ::ftruncate(descriptor, end - partial) != 0) return;
}

class DescriptorOutput final : public app::ByteOutput {
 public:
  DescriptorOutput(int descriptor, PartialLine partial)
      : descriptor_(descriptor), partial_(partial) {}

  app::WriteResult write(const char* bytes, std::size_t size) override {
    const char* const first = bytes;
    while (size > 0) {
      const ssize_t written = ::write(descriptor_, bytes, size);
      if (written < 0 && errno == EINTR) continue;
      if (written < 0 && errno == EPIPE) return {app::WriteOutcome::brokenPipe, {}};
      if (written <= 0) {
        const int error = written < 0 ? errno : EIO;
        if (partial_ == PartialLine::cutOff) {
          cutPartialLine(descriptor_, first, static_cast<std::size_t>(bytes - first));
        }
        return {app::WriteOutcome::failed, std::strerror(error)};
      }
      bytes += written;
      size -= static_cast<std::size_t>(written);
    }
    return {app::WriteOutcome::written, {}};
  }

 private:
  int descriptor_;
  PartialLine partial_;
};

}  // namespace

app::ByteOutput& standardOutput(PartialLine partial) {
  static DescriptorOutput kept(1, PartialLine::kept);
  static DescriptorOutput cutOff(1, PartialLine::cutOff);
  return partial == PartialLine::cutOff ? cutOff : kept;
}

app::ByteOutput& standardError() {
  static DescriptorOutput error(2, PartialLine::kept);
  return error;
}

}  // namespace angles::platform
