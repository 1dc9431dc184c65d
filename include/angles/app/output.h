// Where the programs' bytes go: standard output (and standard error) as a
// byte stream with no text-mode translation. Both programs write through
// this; the platform decides how bytes reach the stream, and tests catch
// them. A write says how it ended, and each program decides what that
// means: angles ignores every failure, angles-batch stops quietly when the
// reader has gone and with status 2 otherwise.
#ifndef ANGLES_APP_OUTPUT_H
#define ANGLES_APP_OUTPUT_H

#include <cstddef>
#include <string>

namespace angles::app {

enum class WriteOutcome {
  written,     // every byte
  brokenPipe,  // the reader has gone
  failed,      // anything else: full disk, closed stream, ...
};

struct WriteResult {
  WriteOutcome outcome;
  std::string reason;  // the system's words, for `failed`
};

class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  // All of `bytes`, or why not.
  virtual WriteResult write(const char* bytes, std::size_t size) = 0;
};

}  // namespace angles::app

#endif  // ANGLES_APP_OUTPUT_H
