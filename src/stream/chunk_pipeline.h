// The chunks of angles-batch on their way from the reader to the writer: a
// fixed ring of slots, filled by the reader in input order, converted by
// worker threads and by the caller's thread whenever it would otherwise wait
// for one (for one job, by the caller alone), and handed back in input
// order. `jobs` threads convert in all: the caller's and jobs - 1 workers,
// so that eight jobs run eight threads on eight cores, none of them asleep
// while a chunk waits. The ring is the whole of the memory the conversion
// takes: four slots per converting thread (two for one job, or when no
// worker could be started), each a chunk of input and room for the most
// output its lines can give (chunkOutputBound), all taken on the caller's
// thread before the worker that needs them starts: a worker takes no memory
// of its own, and one whose slots cannot be had is done without.
#ifndef ANGLES_STREAM_CHUNK_PIPELINE_H
#define ANGLES_STREAM_CHUNK_PIPELINE_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "angles/stream/batch_chunk.h"
#include "angles/stream/batch_stream.h"

namespace angles::stream {

inline constexpr std::size_t kNoHome = ~std::size_t{0};

struct ChunkSlot {
  // The chunk's capacity and room for the longest line past it; null until
  // the slot is first used, when its result's buffers are taken too.
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  // A chunk of a positional input is read by the thread that converts it;
  // if that read fails (or the input ends before its size), `readFailure`
  // says why and the chunk holds the whole lines read before it.
  bool positional = false;
  PositionalChunk source{};
  bool readFailed = false;
  std::string readFailure;
  bool outOfMemory = false;  // the conversion ran out of memory: no lines
  bool trailingOverlong = false;
  bool withCsvHeader = false;
  bool startsInput = false;  // the first chunk of the input called `name`
  std::string name;
  std::uint64_t inputSerial = 0;  // which input, counted from 1
  ChunkResult result;
  bool converted = false;  // guarded by the pipeline's mutex
  // With workers, the pool `result` goes back to once written (the thread
  // that converted into it); kNoHome while the slot holds none of them.
  std::size_t resultHome = kNoHome;
};

class ChunkPipeline {
 public:
  // `jobs` threads convert: the caller's and up to jobs - 1 workers (none
  // for one job; the caller converts the first chunk for any number, and
  // every chunk when no thread could be started); each chunk holds up to
  // `chunkSize` bytes of input.
  // Each chunk's lines go through convertChunk, or with `check` checkChunk.
  // The slots of the caller's thread are taken here (std::bad_alloc if they
  // cannot be).
  ChunkPipeline(std::size_t jobs, std::size_t chunkSize, LineForm form, bool check,
                MoveEngine engine, WorkerStart startWorker);
  // Waits for the workers; chunks not yet handed back are dropped.
  ~ChunkPipeline();

  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;

  std::size_t chunkSize() const { return chunkSize_; }

  // The slot being filled.
  ChunkSlot& filling() { return slot(fill_); }
  const ChunkSlot& filling() const { return *slots_[fill_]; }
  // The slot that is filled next, free once nextIsFree(): the caller may put
  // the start of its first line there before submit().
  bool nextIsFree() const { return submitted_ + 1 < slots_.size(); }
  ChunkSlot& next() { return slot((fill_ + 1) % slots_.size()); }
  // The filling slot goes to be converted; the next one is filled now.
  void submit();

  // Whether a submitted chunk has not been handed back yet.
  bool pending() const { return submitted_ > 0; }
  // The oldest submitted chunk, converted, or null if it is not converted
  // yet (or none is submitted). With `wait` it waits for the conversion,
  // converting the chunks no worker has taken yet meanwhile.
  ChunkSlot* oldestConverted(bool wait);
  // The oldest chunk has been written: its slot is free.
  void releaseOldest();

 private:
  ChunkSlot& slot(std::size_t index);
  void allocate(ChunkSlot& s) const;
  void startWorkers();
  // A converting thread's own buffer, where it reads the positional chunks
  // it converts: read there, and parsed at once, they stay in its core's
  // cache, where a slot's buffer is a different core's as often as not.
  struct Reader {
    ChunkPipeline* pipeline = nullptr;
    std::unique_ptr<char[]> buffer;
    std::size_t index = 0;  // 0 for the caller's thread, then the workers'
  };
  std::unique_ptr<Reader> newReader();
  void poolResults(std::vector<std::unique_ptr<ChunkSlot>>& ring);
  void takeResult(ChunkSlot& s, std::size_t thread);
  bool takeWaiting(std::unique_lock<std::mutex>& lock, Reader& reader);
  void converted(ChunkSlot& s, std::unique_lock<std::mutex>& lock);
  static void work(void* reader);
  void work(Reader& self);

  const std::size_t jobs_;
  const std::size_t chunkSize_;
  const LineForm form_;
  const bool check_;
  const MoveEngine engine_;
  const ChunkConvert convert_;
  const WorkerStart startWorker_;

  std::vector<std::unique_ptr<ChunkSlot>> slots_;
  std::size_t fill_ = 0;       // the slot being filled
  std::size_t oldest_ = 0;     // the oldest submitted one
  std::size_t submitted_ = 0;  // submitted, not yet released
  bool anySubmitted_ = false;
  bool workersTried_ = false;

  // Shared with the workers.
  std::mutex mutex_;
  std::condition_variable work_;  // a chunk is waiting, or the end
  // The chunk the caller waits for is converted: only that one wakes it.
  std::condition_variable converted_;
  const ChunkSlot* awaited_ = nullptr;  // that chunk, while it waits
  std::size_t take_ = 0;                // the next chunk a worker takes
  std::size_t waiting_ = 0;             // submitted, not yet taken
  bool stopping_ = false;
  std::vector<std::thread> workers_;  // started with the second chunk
  // The caller's, then each worker's; none before the first worker.
  std::vector<std::unique_ptr<Reader>> readers_;
  // The results not in a slot, by the thread that used them last (guarded
  // by the mutex); none before the first worker.
  std::vector<std::vector<ChunkResult>> pools_;
};

}  // namespace angles::stream

#endif  // ANGLES_STREAM_CHUNK_PIPELINE_H
