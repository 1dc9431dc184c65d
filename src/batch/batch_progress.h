// The status line of a long angles-batch run on standard error: the bytes
// and lines done, the rate and the time left, for example
//
//   angles-batch: moves.txt 45% 123.4/274.0 MiB, 5123456 lines, 210.3 MiB/s, 0:01 left
//
// (the share and the time left only where the input's size is known). It
// is drawn at the first chunk written and then at most every
// kProgressInterval, from the loop that writes chunks (never per line), and
// erased with CR, blanks and CR (which every terminal and console obeys)
// before any message and at the end, so that messages stand on lines of
// their own and nothing of it stays.
#ifndef ANGLES_BATCH_BATCH_PROGRESS_H
#define ANGLES_BATCH_BATCH_PROGRESS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "angles/app/output.h"
#include "angles/stream/batch_stream.h"
#include "src/platform/terminals.h"

namespace angles::batch {

// The program writes through the front end's outputs and reads the
// platform's terminals.
using app::ByteOutput;
using app::WriteOutcome;
using app::WriteResult;
using platform::Terminals;

enum class ProgressChoice {
  automatic,  // standard error a terminal, standard output not, the input's size known
  always,     // --progress
  never,      // --no-progress
};

inline constexpr std::uint64_t kProgressIntervalMs = 250;

// Milliseconds from any fixed start, never going back.
using ProgressClock = std::uint64_t (*)();
std::uint64_t steadyMilliseconds();

// The status line, and standard error for everything else the run writes
// there (messages go through it, to erase the line first).
class BatchProgress final : public stream::ChunkWatcher, public ByteOutput {
 public:
  // `always`: also for inputs of unknown size (a pipe); else only while an
  // input of known size is read.
  BatchProgress(ByteOutput& terminal, bool always, ProgressClock clock = &steadyMilliseconds);

  // The next input: its name as messages give it, and its size if known.
  void beginInput(const std::string& name, bool sizeKnown, std::uint64_t size);
  void chunkWritten(std::uint64_t inputBytes, std::uint64_t lines) override;
  // A message: the line is erased first.
  WriteResult write(const char* bytes, std::size_t size) override;
  // Standard output through the status line, for when both are terminals
  // (asked for with --progress): the line is erased before each block of
  // output too.
  ByteOutput& output(ByteOutput& output);
  // The end of the run: the line is erased.
  void finish();

  // The text of the line (no CR), for the state given.
  static std::string statusText(const std::string& name, bool sizeKnown, std::uint64_t size,
                                std::uint64_t done, std::uint64_t lines, std::uint64_t allBytes,
                                std::uint64_t elapsedMs);

 private:
  void erase();

  class ErasingOutput final : public ByteOutput {
   public:
    explicit ErasingOutput(BatchProgress& progress) : progress_(progress) {}
    WriteResult write(const char* bytes, std::size_t size) override {
      progress_.erase();
      return output_->write(bytes, size);
    }
    ByteOutput* output_ = nullptr;

   private:
    BatchProgress& progress_;
  };

  ByteOutput& terminal_;
  const bool always_;
  const ProgressClock clock_;
  const std::uint64_t start_;
  std::string name_;
  bool sizeKnown_ = false;
  std::uint64_t size_ = 0;
  std::uint64_t done_ = 0;      // bytes of the current input
  std::uint64_t allBytes_ = 0;  // of every input, for the rate
  std::uint64_t lines_ = 0;     // of every input
  bool drawn_ = false;          // at least once
  std::uint64_t lastDraw_ = 0;
  std::size_t shown_ = 0;  // the length of the line on the terminal, 0 if none
  ErasingOutput erasing_{*this};
};

}  // namespace angles::batch

#endif  // ANGLES_BATCH_BATCH_PROGRESS_H
