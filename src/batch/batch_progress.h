// The status line of a long angles-batch run on standard error: the bytes
// and lines done, the rate and the time left, for example
//
//   angles-batch: moves.txt 45% 123.4/274.0 MiB, 5123456 lines, 0:01 left
//
// (the share and the time left only where the input's size is known). It
// is never wider than the terminal less its last column: the width is read
// again at every redraw, so a resize is followed, and what does not fit is
// dropped field by field (statusText). It is drawn at the first chunk
// written and then at most every kProgressIntervalMs, from the loop that
// writes chunks (never per line), and erased before any message and at the
// end, so that messages stand on lines of their own and nothing of it
// stays: CR, a cursor up over the rows the line took if a narrowed terminal
// has wrapped it, and an erase to the end of the screen (or, where the
// terminal obeys no escape sequences, CR and blanks).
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
// The width assumed where the terminal's is not known (a pipe, with
// --progress).
inline constexpr std::size_t kFallbackColumns = 80;
// A long name is cut to no fewer columns than these (its end, after
// "...") before any field is dropped.
inline constexpr std::size_t kShortestCutName = 12;

// Milliseconds from any fixed start, never going back.
using ProgressClock = std::uint64_t (*)();
std::uint64_t steadyMilliseconds();

// What the line tells, at one moment of the run.
struct ProgressFigures {
  std::string name;  // the input's, as messages give it
  bool sizeKnown = false;
  std::uint64_t size = 0;       // of the input, if known
  std::uint64_t done = 0;       // bytes of the input
  std::uint64_t lines = 0;      // of every input
  std::uint64_t allBytes = 0;   // of every input, for the rate
  std::uint64_t elapsedMs = 0;  // since the run began
};

// The columns that `text` takes on the status line, counted from its UTF-8
// code points: 2 for the wide (East Asian) ones, 0 for combining
// diacritics, 1 for any other and for each byte shown as '?'; never fewer
// than the C library of a UTF-8 locale gives them.
std::size_t displayWidth(const std::string& text);

// `name` as the line shows it in at most `columns` columns: control
// characters, the characters that would reorder the line and bytes that are
// no UTF-8 as '?'; when it is wider, "..." and its end (which tells files
// apart best), cut between characters; empty when not one fits after the
// dots.
std::string fittedName(const std::string& name, std::size_t columns);

// The status line, and standard error for everything else the run writes
// there (messages go through it, to erase the line first).
class BatchProgress final : public stream::ChunkWatcher, public ByteOutput {
 public:
  // `always`: also for inputs of unknown size (a pipe); else only while an
  // input of known size is read. `terminals`: standard error's width (read
  // at every redraw) and whether it obeys escape sequences.
  BatchProgress(ByteOutput& terminal, bool always, Terminals terminals = {},
                ProgressClock clock = &steadyMilliseconds);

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

  // The text of the line (no CR) for a terminal `columns` wide: at most
  // columns - 1 wide, since a character in the last column may wrap the
  // line. What does not fit goes in this order: the name is cut down to
  // kShortestCutName columns; then the rate, the line count, the sizes (for
  // an input of known size), "angles-batch:" and the time left are
  // dropped; then the name is cut further and dropped. The share (or, for
  // an input of unknown size, the MiB read) goes last; empty when not even
  // that fits.
  static std::string statusText(const ProgressFigures& figures, std::size_t columns);

 private:
  std::size_t columns() const;
  // From the cursor's place after the line shown back to where it begins.
  std::string backToLineStart(std::size_t columns) const;
  void draw(const std::string& text, std::size_t columns);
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
  const Terminals terminals_;
  const ProgressClock clock_;
  const std::uint64_t start_;
  ProgressFigures figures_;
  bool drawn_ = false;  // at least once
  std::uint64_t lastDraw_ = 0;
  std::size_t shown_ = 0;  // the columns of the line on the terminal, 0 if none
  ErasingOutput erasing_{*this};
};

}  // namespace angles::batch

#endif  // ANGLES_BATCH_BATCH_PROGRESS_H
