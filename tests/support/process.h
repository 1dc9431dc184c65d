// Runs a program as a child process and collects what it did.
#ifndef ANGLES_TESTS_PROCESS_H
#define ANGLES_TESTS_PROCESS_H

#include <string>
#include <vector>

namespace testprocess {

enum class StandardOutput {
  pipe,        // captured
  closed,      // descriptor 1 not open in the child
  full,        // /dev/full: every write fails with ENOSPC
  brokenPipe,  // a pipe whose reading end is already closed
};

struct Result {
  int exitStatus = -1;  // -1 when the child did not exit normally
  int signal = 0;       // the signal that ended it, if any
  std::string standardOutput;
  std::string standardError;
};

// `command` is the program and any words before the arguments (an emulator,
// say); `arguments` follow it. Standard input is the file `inputPath`, or
// the caller's own when that is empty.
Result run(const std::vector<std::string>& command, const std::vector<std::string>& arguments,
           StandardOutput output = StandardOutput::pipe, const std::string& inputPath = "");

}  // namespace testprocess

#endif  // ANGLES_TESTS_PROCESS_H
