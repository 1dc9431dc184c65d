// Runs a program as a child process and collects what it did.
#ifndef ANGLES_TESTS_PROCESS_H
#define ANGLES_TESTS_PROCESS_H

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace testprocess {

enum class StandardOutput {
  pipe,        // captured
  closed,      // descriptor 1 not open in the child
  full,        // /dev/full: every write fails with ENOSPC
  brokenPipe,  // a pipe whose reading end is already closed
  file,        // a file the caller names (created or emptied)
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

struct Launch {
  StandardOutput output = StandardOutput::pipe;
  std::string outputPath;  // for StandardOutput::file
  // Standard input: a pipe the caller writes with Child::write, else the
  // file `inputPath`, else the caller's own.
  bool inputPipe = false;
  std::string inputPath;
};

// A child that runs while the caller feeds it, reads from it and signals
// it. It starts with the default action for SIGPIPE, SIGINT, SIGTERM and
// SIGHUP, whatever the caller's are. Every wait is bounded: a child that
// outlives its bound is killed, and the result says so.
class Child {
 public:
  Child(const std::vector<std::string>& command, const std::vector<std::string>& arguments,
        const Launch& launch);
  ~Child();  // kills a child still running
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // To its standard input; false if it has gone.
  bool write(const std::string& bytes);
  void closeInput();
  // Reads standard output (a pipe) until `size` bytes have come in all, it
  // ends, or `seconds` pass; false for the last two. What came is output().
  bool awaitOutput(std::size_t size, int seconds);
  // Reads at most `size` more bytes of standard output, what one read gives.
  void readSome(std::size_t size, int seconds);
  const std::string& output() const { return output_; }
  // Closes its standard input, reads both streams until it exits (killed
  // after `seconds`: then `timedOut`), and says how it ended.
  Result finish(int seconds, bool* timedOut = nullptr);

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int outputFd_ = -1;
  int errors_ = -1;
  std::string output_;
  std::string errorsText_;
  bool reaped_ = false;
};

}  // namespace testprocess

#endif  // ANGLES_TESTS_PROCESS_H
