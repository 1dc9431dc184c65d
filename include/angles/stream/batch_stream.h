// The stream of angles-batch: inputs in, one output line per input line out,
// in order, so that line N of the output belongs to line N of the input.
//
//   - an input is read in blocks of any size; a UTF-8 byte-order mark at its
//     very start is skipped; lines end in LF or CR LF, and the last one may
//     lack its line end; a CR anywhere else belongs to the line (and rejects
//     it);
//   - a line longer than kMaxLineLength bytes is rejected without being held:
//     at most kMaxLineLength + 1 bytes of a line are ever kept;
//   - an input's first line that is a CSV header (app::isCsvHeader) is no
//     move and no fault: it gives what a blank line gives, but for the first
//     line of a CSV output, whose own header stands for it;
//   - output: the result line of angles for a move (CR LF included), an empty
//     line (CR LF) for a rejected or blank line; with `csv`, the header
//     "x1,y1,z1,x2,y2,z2,uX,uY", then a row of the eight numbers or of eight
//     empty fields, each ended by LF; with `explain`, one JSON object per
//     line (app/explanation_json.h), a blank or rejected line's too;
//   - input is cut into chunks of whole lines, which are converted one after
//     another, or by several worker threads at once, and written in input
//     order: the bytes on both streams are the same for any number of jobs;
//   - output is written in blocks of whole lines, so every line that was
//     written is whole; a broken pipe stops the run quietly, any other write
//     failure stops it with a message;
//   - a reader that is about to wait for input (a pipe whose writer pauses)
//     calls flush, so that the lines it has are answered before it waits;
//     the bytes are those of a run that never waited;
//   - once the run is interrupted (a stopping signal, which the caller
//     turns into `interrupted`), no further block is begun: the output ends
//     with the last block written, at a line end, and no more is read;
//   - every rejected line gets a message "angles-batch: NAME:LINE: reason" on
//     standard error, the first kShownMessages of them; the rest are counted
//     in one closing line; NAME is the input's name as app::shownName shows
//     it (no control byte), in every message and report line;
//   - a numeric failure of the computation (none is possible for 32-bit
//     coordinates, but the library may raise angles::Exception) is not lost:
//     the lines before it are written, then the report that angles would
//     write, on standard output as angles does, and the run ends with status
//     217;
//   - worker threads the system cannot start are done without: the run goes
//     on with those it has, down to the caller's thread alone, with the same
//     bytes; memory that runs out while chunks are converted stops the run
//     after the lines before the chunk, with a message and status 2.
#ifndef ANGLES_STREAM_BATCH_STREAM_H
#define ANGLES_STREAM_BATCH_STREAM_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "angles/app/move_line.h"
#include "angles/app/output.h"
#include "angles/many_moves.h"
#include "angles/stream/batch_chunk.h"

namespace angles::stream {

class ChunkPipeline;
struct ChunkSlot;

inline constexpr std::size_t kShownMessages = 100;
inline constexpr std::size_t kOutputBlockSize = std::size_t{64} * 1024;
// A chunk of input: large enough that handing it to a thread costs nothing
// beside its lines, small enough to stay in a core's cache. It must hold the
// longest line (and its CR and LF) twice over.
inline constexpr std::size_t kChunkSize = std::size_t{64} * 1024;
inline constexpr std::size_t kMinChunkSize = 2 * (app::kMaxLineLength + 2);
// The chunk of an explanation (--explain), whose output is some hundred
// times its input: the smallest, so that a worker's output stays small.
inline constexpr std::size_t kExplanationChunkSize = kMinChunkSize;

// Exit statuses.
inline constexpr int kBatchAllConverted = 0;
inline constexpr int kBatchSomeRejected = 1;
inline constexpr int kBatchTrouble = 2;  // usage, an input, or standard output
// Those of a check: every line read agrees; some line differs; none differs
// but some line could not be read (and kBatchTrouble, as above).
inline constexpr int kCheckAllAgree = 0;
inline constexpr int kCheckSomeDiffer = 1;
inline constexpr int kCheckSomeUnread = 3;

// The most worker threads a stream (or any caller that shares moves among
// threads, as the bindings do) takes: beyond it the one thread that reads
// and writes sets the pace, and more threads would only hold memory.
inline constexpr std::size_t kMaxJobs = 256;

// Starts a worker thread that runs body(context), or throws as std::thread
// does (std::system_error) when the system has no thread to give.
using WorkerStart = std::thread (*)(void (*body)(void*), void* context);
std::thread startWorkerThread(void (*body)(void*), void* context);

// Told of every chunk as it is written, on the thread that writes: how many
// bytes of input it held and how many lines. A progress display samples
// here, once per chunk, never per line.
class ChunkWatcher {
 public:
  virtual ~ChunkWatcher() = default;
  virtual void chunkWritten(std::uint64_t inputBytes, std::uint64_t lines) = 0;
};

struct BatchOptions {
  bool csv = false;
  // The lines carry angles already (result lines or CSV rows): each is
  // checked against the engine, and the output is a report line for each
  // one that differs (checkChunk), the standard error a closing count.
  bool check = false;
  ChunkWatcher* watcher = nullptr;  // null: none
  std::size_t jobs = 1;             // worker threads; 1 converts on the caller's
  // At least kMinChunkSize; at most kExplanationChunkSize for an explanation.
  std::size_t chunkSize = kChunkSize;
  MoveEngine engine = &computeMany;
  // Set (from a signal handler, or any thread) when the run is to stop
  // after the block being written; null: never.
  const std::atomic<bool>* interrupted = nullptr;
  WorkerStart startWorker = &startWorkerThread;  // a test hands in one that fails
  // JSON Lines of app/explanation_json.h instead (over csv); last, so that
  // the fields before it keep their places in a braced list.
  bool explain = false;
};

class BatchStream {
 public:
  // The header (with `csv`) is written with the first block. `output` is
  // standard output, `messages` standard error (each message is one write,
  // and failures there cannot be reported anywhere).
  BatchStream(const BatchOptions& options, app::ByteOutput& output, app::ByteOutput& messages);
  ~BatchStream();

  BatchStream(const BatchStream&) = delete;
  BatchStream& operator=(const BatchStream&) = delete;

  // Starts the next input: "-" names standard input in messages.
  void beginInput(std::string_view name);
  // The next bytes of the current input. False once output has stopped:
  // the caller reads no further.
  bool feed(const char* bytes, std::size_t size);
  // Room at the end of the chunk being filled, for a reader to read the next
  // bytes of the current input into directly, and then hand over with
  // fedRoom: the same as feed, without copying the bytes.
  char* room();
  std::size_t roomSize() const;
  bool fedRoom(std::size_t size);
  // All of the current input, when it can be read at any offset: the
  // threads that convert its chunks read them, the same lines as feed would
  // see. `size` bytes from `start`; the input is read before this returns.
  // Returns the offset that reading reached: start + size, or less when the
  // run stopped or a read failed first.
  std::uint64_t readPositional(PositionalInput& input, std::uint64_t start, std::uint64_t size);
  // Converts and writes the whole lines fed so far (the start of a line
  // stays), before the reader waits for more: lines from a slow pipe come
  // out as they arrive. The bytes are the same as without it.
  void flush();
  // The end of the current input: its last line, if that lacks a line end.
  void endInput();
  // The current input (or one that could not be opened) failed: the message
  // "angles-batch: NAME: reason", and status 2. A line it left incomplete is
  // dropped, since its end is unknown.
  void inputFailed(std::string_view name, std::string_view reason);

  // Memory ran out on the caller's thread, in one of the calls above: the
  // lines of the chunks converted before are written, then the message
  // "angles-batch: out of memory", and the run stops with status 2.
  void outOfMemory();

  // Output has stopped (a write failed, a numeric failure, memory ran out)
  // or the run was interrupted: the caller reads no further.
  bool stopped() const { return stopped_ || interruptedNow(); }

  // Writes what is left and the closing count; returns the exit status:
  // 217 after a numeric failure, else 2 after any trouble with an input or
  // standard output, else 1 if a line was rejected, else 0. A check ends
  // with "angles-batch: lines checked: N, differing: D, not read: U" on standard
  // error, and after 217 and 2, kCheckSomeDiffer if D > 0, else
  // kCheckSomeUnread if U > 0, else kCheckAllAgree.
  int finish();

 private:
  bool interruptedNow() const {
    return interrupted_ != nullptr && interrupted_->load(std::memory_order_relaxed);
  }
  bool halted();
  void takeBytes(const char* bytes, std::size_t size);
  void tookBytes(std::size_t size);
  void submitChunk();
  void submitFilling(ChunkSlot& chunk);
  void writeConverted(bool wait);
  void writeAllSubmitted();
  void writeChunk(const ChunkSlot& chunk);
  void writeFailure(const ChunkFailure& failure);
  void writeLines(const char* bytes, std::size_t size);
  void message(std::string_view where, std::string_view text);
  void message(std::string_view name, std::uint64_t line, std::string_view text);
  void stopForMemory();

  app::ByteOutput& output_;
  app::ByteOutput& messages_;
  const std::atomic<bool>* const interrupted_;
  const bool check_;
  ChunkWatcher* const watcher_;
  std::unique_ptr<ChunkPipeline> pipeline_;

  // The reader's side: the current input and the line being gathered.
  std::string inputName_;
  bool inputStarts_ = false;  // no chunk of the current input submitted yet
  std::uint64_t inputSerial_ = 0;
  std::size_t markMatched_ = 0;  // bytes of the byte-order mark seen at the start
  bool atInputStart_ = true;
  std::size_t lineStart_ = 0;        // where the filling chunk's last, unended line starts
  bool overlong_ = false;            // that line is too long: it is waited out, not kept
  bool headerPending_;               // the CSV header still goes with the first chunk
  std::unique_ptr<char[]> scratch_;  // read bytes that feed must see first
  std::string line_;                 // a message being written
  std::string report_;               // a check's report lines, a block at a time

  // The writer's side, in input order.
  std::string writtenName_;
  std::uint64_t linesWritten_ = 0;  // of the input being written
  std::uint64_t failedSerial_ = 0;  // an input whose read failed: the rest is dropped
  std::uint64_t shownMessages_ = 0;
  std::uint64_t rejectedLines_ = 0;
  std::uint64_t checkedLines_ = 0;    // a check: lines compared
  std::uint64_t differingLines_ = 0;  // of them, differing
  bool trouble_ = false;
  bool numericFailure_ = false;
  bool stopped_ = false;
  bool writing_ = false;  // a chunk is being written (memory may run out there)
};

}  // namespace angles::stream

#endif  // ANGLES_STREAM_BATCH_STREAM_H
