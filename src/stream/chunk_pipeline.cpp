#include "chunk_pipeline.h"

namespace angles::stream {

namespace {

void convert(ChunkSlot& slot, bool csv, MoveEngine engine) {
  if (slot.positional) {
    slot.readFailed =
        !convertPositionalChunk(slot.source, slot.bytes.get(), csv, slot.withCsvHeader, engine,
                                slot.result, slot.readFailure);
    return;
  }
  const ChunkInput input{slot.bytes.get(), slot.size, slot.trailingOverlong, slot.withCsvHeader};
  convertChunk(input, csv, engine, slot.result);
}

}  // namespace

ChunkPipeline::ChunkPipeline(std::size_t jobs, std::size_t chunkSize, bool csv, MoveEngine engine)
    : jobs_(jobs < 1 ? 1 : jobs), chunkSize_(chunkSize), csv_(csv), engine_(engine) {
  // Four slots per job keep every worker busy while the reader fills and
  // the writer waits for the oldest chunk, which may be the slowest (fewer
  // leave workers idle behind it); one job needs one being filled and one
  // being written.
  slots_.resize(jobs_ == 1 ? 2 : 4 * jobs_);
  for (auto& s : slots_) s = std::make_unique<ChunkSlot>();
  slot(fill_);
}

ChunkPipeline::~ChunkPipeline() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

ChunkSlot& ChunkPipeline::slot(std::size_t index) {
  ChunkSlot& s = *slots_[index];
  if (!s.bytes) s.bytes.reset(new char[chunkSize_ + kPositionalExtra]);
  return s;
}

void ChunkPipeline::submit() {
  ChunkSlot& s = slot(fill_);
  fill_ = (fill_ + 1) % slots_.size();
  slot(fill_);
  ++submitted_;
  // The first chunk is converted here: an input of one chunk (most files a
  // script hands over) then starts no thread, which would cost more than
  // converting it. The workers start with the second.
  if (jobs_ == 1 || !anySubmitted_) {
    anySubmitted_ = true;
    convert(s, csv_, engine_);
    const std::lock_guard<std::mutex> lock(mutex_);
    s.converted = true;
    take_ = fill_;  // the workers start at the chunk after it
    return;
  }
  if (workers_.empty()) {
    workers_.reserve(jobs_);
    for (std::size_t j = 0; j < jobs_; ++j) workers_.emplace_back([this] { work(); });
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++waiting_;
  }
  work_.notify_one();
}

ChunkSlot* ChunkPipeline::oldestConverted(bool wait) {
  if (submitted_ == 0) return nullptr;
  ChunkSlot& s = *slots_[oldest_];
  if (jobs_ == 1) return &s;
  std::unique_lock<std::mutex> lock(mutex_);
  if (wait) converted_.wait(lock, [&s] { return s.converted; });
  return s.converted ? &s : nullptr;
}

void ChunkPipeline::releaseOldest() {
  ChunkSlot& s = *slots_[oldest_];
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    s.converted = false;
  }
  s.size = 0;
  s.positional = false;
  s.readFailed = false;
  s.trailingOverlong = false;
  s.withCsvHeader = false;
  s.startsInput = false;
  oldest_ = (oldest_ + 1) % slots_.size();
  --submitted_;
}

void ChunkPipeline::work() {
  for (;;) {
    std::unique_lock<std::mutex> lock(mutex_);
    work_.wait(lock, [this] { return stopping_ || waiting_ > 0; });
    // At the end the chunks still waiting are not wanted: the run stops.
    if (stopping_) return;
    ChunkSlot& s = *slots_[take_];
    take_ = (take_ + 1) % slots_.size();
    --waiting_;
    lock.unlock();
    convert(s, csv_, engine_);
    lock.lock();
    s.converted = true;
    lock.unlock();
    converted_.notify_all();
  }
}

}  // namespace angles::stream
