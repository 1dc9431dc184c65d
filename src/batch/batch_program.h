// angles-batch from its arguments to its exit status, over inputs that are
// opened and read, standard output and standard error.
//
//   angles-batch [OPTIONS] [FILE...]
//
// reads the files in order, or standard input when none is given or for
// "-", through one BatchStream. Options, anywhere before "--": --csv,
// --explain, --check (not with --csv or --explain), --progress, --no-progress,
// --jobs N (also --jobs=N, -j N, -jN), --help (usage on standard output,
// status 0), --version; "--" makes every later word a file. Anything else
// that starts with "-" and is not "-" itself (-jobs among them: -jN takes
// a count that starts with a digit), or a --jobs without a decimal number
// of 0..kMaxJobs (leading zeros allowed), is a usage error: a message on
// standard error, status 2, no output.
#ifndef ANGLES_BATCH_BATCH_PROGRAM_H
#define ANGLES_BATCH_BATCH_PROGRAM_H

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "angles/app/output.h"
#include "angles/stream/batch_stream.h"
#include "batch_progress.h"

namespace angles::batch {

// The largest read: the room of an empty chunk.
inline constexpr std::size_t kInputBlockSize = stream::kChunkSize;

struct ReadResult {
  std::size_t size;          // 0 at the end of the input
  bool failed;               // then `reason` says why
  std::string reason;        // the system's words
  bool interrupted = false;  // the run was interrupted while the read waited
};

class BatchInputs {
 public:
  virtual ~BatchInputs() = default;
  // Opens an input for reading ("-" is standard input); false with the
  // system's reason when it cannot.
  virtual bool openInput(const std::string& name, std::string& reason) = 0;
  // Waits for bytes where there are none yet; returns early, with
  // `interrupted`, when the run is interrupted meanwhile.
  virtual ReadResult readInput(char* buffer, std::size_t capacity) = 0;
  // Whether readInput would wait now: a pipe or a terminal with no bytes
  // yet (its writer has paused). The lines read so far are then converted
  // and written first. False where a read never waits or it cannot be told.
  virtual bool readWouldWait() { return false; }
  // The open input as one that can be read at any offset from any thread
  // (a regular file), with its bytes from `start` (where a read would begin)
  // and their number `size`, as they are now; null for a pipe, a terminal or
  // anything else read only in turn.
  virtual stream::PositionalInput* positionalInput(std::uint64_t& start, std::uint64_t& size) {
    static_cast<void>(start);
    static_cast<void>(size);
    return nullptr;
  }
  // For an input read in turn: the number of bytes it holds from where
  // reading begins, when it says (a regular file whose size means its
  // bytes), so that an end before them is told as the file having become
  // shorter; false where nothing is known (a pipe, a terminal, a file whose
  // size says nothing, as those of /proc).
  virtual bool sizeInTurn(std::uint64_t& size) {
    static_cast<void>(size);
    return false;
  }
  // The positional input has been read up to `offset`: a descriptor that
  // others share (standard input) is left there, as reading it in turn would
  // leave it, for whoever reads it next.
  virtual void positionalReadTo(std::uint64_t offset) { static_cast<void>(offset); }
  virtual void closeInput() = 0;
};

enum class BatchAction { run, help, version, usageError };

// Worker threads: --jobs 0 takes one per available core; without --jobs a
// run takes one per available core, at most kDefaultMaxJobs (beyond that the
// one thread that reads and writes sets the pace, so more only hold memory).
using stream::kMaxJobs;
inline constexpr std::size_t kDefaultMaxJobs = 8;
inline constexpr std::size_t kUnsetJobs = static_cast<std::size_t>(-1);

struct BatchCommand {
  BatchAction action = BatchAction::run;
  bool csv = false;
  bool explain = false;  // --explain: JSON Lines, one explanation per line (over --csv)
  bool check = false;    // --check (not with --csv or --explain)
  ProgressChoice progress = ProgressChoice::automatic;
  std::size_t jobs = kUnsetJobs;   // as given: 0..kMaxJobs, or unset
  std::vector<std::string> files;  // empty: standard input
  std::string problem;             // for usageError: what is wrong, in words
};

BatchCommand parseBatchArguments(const std::vector<std::string>& arguments);

// The number of worker threads for `requested` jobs (kUnsetJobs, 0 or a
// count) where `availableCores` cores are available (at least 1 is assumed).
std::size_t jobsFor(std::size_t requested, std::size_t availableCores);

// `arguments` follow the program name; `version` is the project's;
// `availableCores` the number of cores this process may run on. Calls
// initFloatingPointControl() once, before any move is computed. Once
// `interrupted` is set (by a stopping signal) the run reads no more and
// ends after the block of output being written, at a line end; the caller
// then ends the process as the signal would have. `terminals`: which of
// the two outputs are terminals; the status line is shown by default when
// standard error is one and standard output is not (where it would break
// into the result lines).
int runBatchProgram(const std::vector<std::string>& arguments, const char* version,
                    std::size_t availableCores, BatchInputs& inputs, ByteOutput& output,
                    ByteOutput& messages, const std::atomic<bool>* interrupted = nullptr,
                    Terminals terminals = {});

}  // namespace angles::batch

#endif  // ANGLES_BATCH_BATCH_PROGRAM_H
