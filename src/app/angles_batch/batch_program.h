// angles-batch from its arguments to its exit status, over inputs that are
// opened and read, standard output and standard error.
//
//   angles-batch [OPTIONS] [FILE...]
//
// reads the files in order, or standard input when none is given or for
// "-", through one BatchStream. Options, anywhere before "--": --csv, --help
// (usage on standard output, status 0), --version; "--" makes every later
// word a file. Anything else that starts with "-" and is not "-" itself is a
// usage error: a message on standard error, status 2, no output.
#ifndef ANGLES_APP_BATCH_PROGRAM_H
#define ANGLES_APP_BATCH_PROGRAM_H

#include <cstddef>
#include <string>
#include <vector>

#include "app/angles_batch/batch_stream.h"
#include "app/output.h"

namespace angles::app {

inline constexpr std::size_t kInputBlockSize = std::size_t{64} * 1024;

struct ReadResult {
  std::size_t size;    // 0 at the end of the input
  bool failed;         // then `reason` says why
  std::string reason;  // the system's words
};

class BatchInputs {
 public:
  virtual ~BatchInputs() = default;
  // Opens an input for reading ("-" is standard input); false with the
  // system's reason when it cannot.
  virtual bool openInput(const std::string& name, std::string& reason) = 0;
  virtual ReadResult readInput(char* buffer, std::size_t capacity) = 0;
  virtual void closeInput() = 0;
};

enum class BatchAction { run, help, version, usageError };

struct BatchCommand {
  BatchAction action = BatchAction::run;
  bool csv = false;
  std::vector<std::string> files;  // empty: standard input
  std::string badOption;           // for usageError
};

BatchCommand parseBatchArguments(const std::vector<std::string>& arguments);

// `arguments` follow the program name; `version` is the project's. Calls
// initFloatingPointControl() once, before any move is computed.
int runBatchProgram(const std::vector<std::string>& arguments, const char* version,
                    BatchInputs& inputs, ByteOutput& output, ByteOutput& messages);

}  // namespace angles::app

#endif  // ANGLES_APP_BATCH_PROGRAM_H
