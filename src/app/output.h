// Where the program's bytes go. The main routine writes through this, so that
// the platform decides how bytes reach standard output and tests can catch
// them. A sink reports nothing: write errors are ignored by design.
#ifndef ANGLES_APP_OUTPUT_H
#define ANGLES_APP_OUTPUT_H

#include <cstddef>

namespace angles::app {

struct OutputSink {
  void (*write)(void* context, const char* bytes, std::size_t size);
  void* context;
  void operator()(const char* bytes, std::size_t size) const { write(context, bytes, size); }
};

// The process's standard output as an 8-bit byte stream, no text-mode
// translation; errors (closed, full, broken pipe) are swallowed.
OutputSink standardOutput();

}  // namespace angles::app

#endif  // ANGLES_APP_OUTPUT_H
