#include "chunk_pipeline.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace angles::stream {

std::thread startWorkerThread(void (*body)(void*), void* context) {
  return std::thread(body, context);
}

namespace {

// On a worker an exception would end the process; memory that runs out
// while the chunk's output and messages grow is the chunk's result instead,
// which the writer reports in its turn. A positional chunk is read into
// `buffer`, the converting thread's own when it has one: its input is not
// wanted once its lines are converted.
void convert(ChunkSlot& slot, char* buffer, LineForm form, MoveEngine engine, ChunkConvert lines) {
  try {
    if (slot.positional) {
      slot.readFailed =
          !convertPositionalChunk(slot.source, buffer != nullptr ? buffer : slot.bytes.get(), form,
                                  slot.withCsvHeader, engine, slot.result, slot.readFailure, lines);
      return;
    }
    const ChunkInput input{slot.bytes.get(), slot.size, slot.trailingOverlong, slot.withCsvHeader,
                           slot.startsInput};
    lines(input, form, engine, slot.result);
  } catch (const std::bad_alloc&) {
    slot.outOfMemory = true;
  }
}

}  // namespace

ChunkPipeline::ChunkPipeline(std::size_t jobs, std::size_t chunkSize, LineForm form, bool check,
                             MoveEngine engine, WorkerStart startWorker)
    : jobs_(jobs < 1 ? 1 : jobs),
      chunkSize_(chunkSize),
      form_(form),
      check_(check),
      engine_(engine),
      convert_(check ? &checkChunk : &convertChunk),
      startWorker_(startWorker) {
  // Two slots while the caller's thread converts alone: one being filled
  // and one being written. The workers' own come with them.
  slots_.resize(2);
  for (auto& s : slots_) s = std::make_unique<ChunkSlot>();
  slot(0);
  slot(1);
}

ChunkPipeline::~ChunkPipeline() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

// The input, and room for all that its lines can give, so that converting
// a chunk takes no memory.
void ChunkPipeline::allocate(ChunkSlot& s) const {
  if (s.bytes) return;
  std::unique_ptr<char[]> bytes(new char[chunkSize_ + kPositionalExtra]);
  s.result.output.provide(chunkOutputBound(form_, check_, chunkSize_));
  s.result.messages.reserve(kShownMessages);
  if (check_) s.result.differences.reserve(chunkDifferenceBound(chunkSize_));
  s.bytes = std::move(bytes);
}

std::unique_ptr<ChunkPipeline::Reader> ChunkPipeline::newReader() {
  auto reader = std::make_unique<Reader>();
  reader->pipeline = this;
  reader->buffer.reset(new char[chunkSize_ + kPositionalExtra]);
  return reader;
}

// With workers the slots' results (their output buffers) go to a pool for
// each converting thread, four to each to begin with.
// A thread takes its chunk's result from its own pool (from another's if
// its own is empty), and the writer gives it back to the pool of the thread
// that used it last: the output of a chunk is written where the same core
// wrote the output of one before it, in its own cache, not in one that
// another core dirtied. A pool holds at most all the results, and room for
// them is taken here: handing them around takes no memory.
void ChunkPipeline::poolResults(std::vector<std::unique_ptr<ChunkSlot>>& ring) {
  if (workers_.empty()) return;
  pools_.resize(readers_.size());
  for (auto& pool : pools_) pool.reserve(ring.size());
  for (std::size_t i = 0; i < ring.size(); ++i) {
    pools_[i % pools_.size()].push_back(std::move(ring[i]->result));
  }
}

// A slot taken for conversion, under the lock: its result from the pools.
// There are as many results as slots, and each slot that holds one is
// taken: a waiting chunk always finds one.
void ChunkPipeline::takeResult(ChunkSlot& s, std::size_t thread) {
  std::size_t from = thread;
  while (pools_[from].empty()) from = (from + 1) % pools_.size();
  s.result = std::move(pools_[from].back());
  pools_[from].pop_back();
  s.resultHome = thread;
}

ChunkSlot& ChunkPipeline::slot(std::size_t index) {
  ChunkSlot& s = *slots_[index];
  allocate(s);
  return s;
}

// As many workers as the system gives, up to jobs_ - 1 beside the caller's
// thread, with four slots for each converting thread (they keep every
// thread busy while the reader fills and the writer waits for the oldest
// chunk, which may be the slowest; fewer leave threads idle behind it). The
// workers' slots are taken here, before any of them starts, so that a
// worker that runs has all it needs; one whose slots cannot be had, or a thread the
// system cannot start (no process slot left, no room for a stack), is done
// without, and the ring keeps the slots of those started and the caller's:
// with no worker, the two of one job. This runs with the second chunk, when
// the first has been written: the filling slot and the one after it, which
// may hold the start of a line, lead the new ring.
void ChunkPipeline::startWorkers() {
  workersTried_ = true;
  if (submitted_ != 0) return;  // never so; the ring could not be laid anew
  std::vector<std::unique_ptr<ChunkSlot>> ring;
  ring.reserve(4 * jobs_);
  ring.push_back(std::move(slots_[fill_]));
  ring.push_back(std::move(slots_[(fill_ + 1) % slots_.size()]));
  // All the memory first, then the threads: a thread that starts while the
  // caller still maps memory would wait for it at its first page faults.
  std::size_t affordable = 0;  // workers whose slots and buffer were had
  try {
    workers_.reserve(jobs_ - 1);  // so that no push_back drops a running thread
    readers_.reserve(jobs_);
    while (affordable + 1 < jobs_) {
      while (ring.size() < 4 * (affordable + 2)) {
        ring.push_back(std::make_unique<ChunkSlot>());
        allocate(*ring.back());
      }
      if (readers_.empty()) readers_.push_back(newReader());  // the caller's
      readers_.push_back(newReader());
      readers_.back()->index = readers_.size() - 1;
      ++affordable;
    }
  } catch (const std::bad_alloc&) {
  }
  try {
    while (workers_.size() < affordable) {
      workers_.push_back(startWorker_(&ChunkPipeline::work, readers_[workers_.size() + 1].get()));
    }
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  ring.resize(workers_.empty() ? 2 : 4 * (workers_.size() + 1));
  // The buffer of a worker that did not start goes (with none, the caller's).
  readers_.resize(workers_.empty() ? 0 : workers_.size() + 1);
  poolResults(ring);
  // The workers touch no slot before a chunk is waiting; the lock says so.
  const std::lock_guard<std::mutex> lock(mutex_);
  slots_ = std::move(ring);
  fill_ = 0;
  oldest_ = 0;
  take_ = 0;
}

void ChunkPipeline::submit() {
  if (jobs_ > 1 && anySubmitted_ && !workersTried_) startWorkers();
  ChunkSlot& s = slot(fill_);
  // The next slot is allocated first: if memory runs out, the ring is as
  // it was.
  const std::size_t following = (fill_ + 1) % slots_.size();
  slot(following);
  fill_ = following;
  ++submitted_;
  anySubmitted_ = true;
  // The first chunk is converted here: an input of one chunk (most files a
  // script hands over) then starts no thread, which would cost more than
  // converting it. The workers start with the second.
  if (workers_.empty()) {
    convert(s, nullptr, form_, engine_, convert_);
    const std::lock_guard<std::mutex> lock(mutex_);
    s.converted = true;
    take_ = fill_;  // the workers start at the chunk after it
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++waiting_;
  }
  work_.notify_one();
}

// Waiting for the oldest chunk, the caller converts those that no worker
// has taken: a thread asleep while a chunk waits is a core idle, and waking
// it again costs more than a chunk's conversion on the thread at hand.
ChunkSlot* ChunkPipeline::oldestConverted(bool wait) {
  if (submitted_ == 0) return nullptr;
  ChunkSlot& s = *slots_[oldest_];
  if (jobs_ == 1) return &s;
  std::unique_lock<std::mutex> lock(mutex_);
  while (wait && !s.converted) {
    if (!readers_.empty() && takeWaiting(lock, *readers_.front())) continue;
    awaited_ = &s;
    converted_.wait(lock, [&s] { return s.converted; });
    awaited_ = nullptr;
  }
  return s.converted ? &s : nullptr;
}

// The oldest chunk that waits for a thread, converted on this one (the lock
// is let go meanwhile); false if none waits.
bool ChunkPipeline::takeWaiting(std::unique_lock<std::mutex>& lock, Reader& reader) {
  if (waiting_ == 0) return false;
  ChunkSlot& s = *slots_[take_];
  take_ = (take_ + 1) % slots_.size();
  --waiting_;
  takeResult(s, reader.index);
  lock.unlock();
  convert(s, reader.buffer.get(), form_, engine_, convert_);
  lock.lock();
  converted(s, lock);
  return true;
}

// Marks `s` converted, and wakes the caller if it waits for this chunk.
void ChunkPipeline::converted(ChunkSlot& s, std::unique_lock<std::mutex>& lock) {
  s.converted = true;
  if (awaited_ != &s) return;
  lock.unlock();
  converted_.notify_one();
  lock.lock();
}

void ChunkPipeline::releaseOldest() {
  ChunkSlot& s = *slots_[oldest_];
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    s.converted = false;
    if (s.resultHome != kNoHome) {
      pools_[s.resultHome].push_back(std::move(s.result));
      s.resultHome = kNoHome;
    }
  }
  s.size = 0;
  s.positional = false;
  s.readFailed = false;
  s.outOfMemory = false;
  s.trailingOverlong = false;
  s.withCsvHeader = false;
  s.startsInput = false;
  oldest_ = (oldest_ + 1) % slots_.size();
  --submitted_;
}

void ChunkPipeline::work(void* reader) {
  Reader& self = *static_cast<Reader*>(reader);
  self.pipeline->work(self);
}

void ChunkPipeline::work(Reader& self) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stopping_ || waiting_ > 0; });
    // At the end the chunks still waiting are not wanted: the run stops.
    if (stopping_) return;
    takeWaiting(lock, self);
  }
}

}  // namespace angles::stream
