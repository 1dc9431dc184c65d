// One chunk of angles-batch input converted on its own: whole lines in, their
// output bytes, the reasons of their rejected lines and any numeric failure
// out. A chunk needs nothing from the lines before it (line numbers are
// counted from its start, and the stream adds what came before), so chunks
// may be converted on any thread, in any order, and written in input order.
#ifndef ANGLES_STREAM_BATCH_CHUNK_H
#define ANGLES_STREAM_BATCH_CHUNK_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "angles/app/move_line.h"
#include "angles/many_moves.h"

namespace angles::stream {

// The computation the moves go through: angles::computeMany, or any function
// with its contract (a test hands in one that fails, to see the report).
using MoveEngine = ManyResult (*)(const Move* moves, std::size_t count, Angles* results);

// What a chunk writes for each line.
enum class LineForm : std::uint8_t {
  resultLine,   // the result line of angles; an empty line for no move
  csvRow,       // the CSV row; eight empty fields for no move
  explanation,  // the JSON object of app/explanation_json.h, for every line
};

// The input of a chunk: `size` bytes of lines, each ended by LF; bytes after
// the last LF are one more line, the last of its input, which has no line
// end. With `trailingOverlong` one more line follows all of those: a line
// longer than kMaxLineLength whose bytes were not kept.
struct ChunkInput {
  const char* bytes;
  std::size_t size;
  bool trailingOverlong;
  bool withCsvHeader;  // the chunk's output begins with the CSV header
  // The chunk's first line is its input's first line (where a CSV header
  // may stand).
  bool startsInput = false;
};

// A rejected line and why. The reason is held in the message itself, so
// that a worker thread takes no memory for it.
struct ChunkMessage {
  std::uint64_t line;  // 1-based, counted from the chunk's first line
  std::size_t size;    // of the reason
  char reason[app::kRejectionReasonRoom];
  std::string_view text() const { return {reason, size}; }
};

// The failure the computation raised, and on which line.
struct ChunkFailure {
  std::uint64_t line;  // as in ChunkMessage
  NumericFailure failure;
};

// Output bytes that grow as lines are written, never shrink (a slot keeps
// its buffer from chunk to chunk), and are not cleared before they are
// written over.
class OutputBytes {
 public:
  const char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  void clear() { size_ = 0; }
  // A buffer of at least `capacity` bytes from now on (the contents are
  // dropped), so that writes within it take no memory.
  void provide(std::size_t capacity);
  std::size_t capacity() const { return capacity_; }
  // Room for `room` bytes at the end; the caller writes some of them and
  // passes the end of what it wrote to `grown`. It grows only when the
  // buffer is short of the room.
  char* reserve(std::size_t room);
  void grown(const char* end) { size_ = static_cast<std::size_t>(end - bytes_.get()); }
  void append(const char* bytes, std::size_t size);

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// A line whose angles are not the engine's (checkChunk): its report line
// is the chunk's output up to `end`, after the one before it.
struct ChunkDifference {
  std::uint64_t line;  // as in ChunkMessage
  std::size_t end;
};

struct ChunkResult {
  OutputBytes output;                        // whole output lines, in order
  std::vector<ChunkMessage> messages;        // the first kShownMessages rejected lines
  std::uint64_t lines = 0;                   // lines converted (up to a failure)
  std::uint64_t rejected = 0;                // of them, rejected
  std::uint64_t checked = 0;                 // checkChunk: lines whose angles were compared
  std::vector<ChunkDifference> differences;  // checkChunk: of them, those that differ
  bool failed = false;                       // then `failure` says where; the lines
  ChunkFailure failure{};                    // after it were not converted
};

// The most output bytes the lines of a chunk of `chunkSize` bytes of input
// give in `form` (with `check`, the report of checkChunk), with the room
// the writers need past the last of them: an output buffer of that size
// never grows. Each line gives at most a fixed number of bytes per byte of
// it: a result line up to 4 (a move of L bytes writes at most L + 36, and
// has 11 at least; an empty line 2 per byte), a CSV row up to 8 (",,,,,,,"
// for a blank line of one byte), an explanation up to 125 (below 1500
// bytes for a move of 12 bytes or more), a report line up to 4 (below 54
// bytes for a row of 16 bytes or more). The last line of a chunk may lack
// its LF, and a chunk may end with a line whose bytes were not kept: room
// for two more lines, and the CSV header.
std::size_t chunkOutputBound(LineForm form, bool check, std::size_t chunkSize);

// The most lines of a chunk that a check can find differing: rows of 16
// bytes, LF included, and one unended.
std::size_t chunkDifferenceBound(std::size_t chunkSize);

// Replaces `result` (its buffers are reused) with the conversion of `chunk`.
void convertChunk(const ChunkInput& chunk, LineForm form, MoveEngine engine, ChunkResult& result);

// Replaces `result` with the check of `chunk`, whose lines carry angles
// already: each result line of angles (after any text before it, such as a
// log prefix) or CSV row of angles-batch --csv is read, its move goes
// through `engine`, and a line whose angles differ gets the report
// "uX=A uY=B expected uX=C uY=D" and LF in `output`, its line in
// `differences`. Blank lines, the CSV header and the row of eight empty
// fields carry no angles and are passed over; any other line is rejected
// (`messages`, `rejected`). `csv` is not used: both forms are read.
void checkChunk(const ChunkInput& chunk, LineForm form, MoveEngine engine, ChunkResult& result);

// What a chunk's lines go through: convertChunk or checkChunk.
using ChunkConvert = void (*)(const ChunkInput& chunk, LineForm form, MoveEngine engine,
                              ChunkResult& result);

// Why an input (a regular file) could not be read to the size it had when
// it was opened: its end came before it.
inline constexpr std::string_view kInputBecameShorter = "the file became shorter while it was read";

// An input that can be read at any offset, from any thread at once (a
// regular file): its chunks are then read by the threads that convert them.
class PositionalInput {
 public:
  virtual ~PositionalInput() = default;
  // Up to `capacity` bytes at `offset` (fewer only at the end), or why not.
  virtual bool readAt(std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got,
                      std::string& reason) = 0;
};

// A chunk of a positional input: the lines that start in [begin, end), read
// from `input`, whose bytes run from `inputStart` to `inputEnd`. A line that
// starts in the range is read to its end even past `end`, so the buffer of
// such a chunk holds kPositionalExtra bytes beyond the chunk's size.
struct PositionalChunk {
  PositionalInput* input;
  std::uint64_t inputStart;
  std::uint64_t inputEnd;
  std::uint64_t begin;
  std::uint64_t end;
};

// The byte before the range (to see whether a line starts at `begin`) and
// the rest of the longest line that starts in it, with its CR and LF.
inline constexpr std::size_t kPositionalExtra = 1 + app::kMaxLineLength + 3;

// Reads `chunk` into `buffer` (end - begin + kPositionalExtra bytes) and
// converts its lines, as convertChunk converts the same lines handed over
// in order. False if the input could not be read to the chunk's end (a read
// failed, or the input ended before `inputEnd`: kInputBecameShorter):
// `reason` says why, and the whole lines read before it are converted, the
// line it cut short dropped.
bool convertPositionalChunk(const PositionalChunk& chunk, char* buffer, LineForm form,
                            bool withCsvHeader, MoveEngine engine, ChunkResult& result,
                            std::string& reason, ChunkConvert convert = &convertChunk);

}  // namespace angles::stream

#endif  // ANGLES_STREAM_BATCH_CHUNK_H
