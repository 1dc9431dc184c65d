#include "angles/stream/batch_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "angles/app/csv_row.h"
#include "angles/app/failure_report.h"
#include "angles/app/shown_name.h"
#include "byte_order_mark.h"
#include "check_report.h"
#include "chunk_pipeline.h"
#include "src/app/decimal_text.h"

namespace angles::stream {

using namespace angles::app;

namespace {

// A message to standard error, in one write: a failure there cannot be
// reported anywhere.
void writeMessage(ByteOutput& messages, std::string_view text) {
  static_cast<void>(messages.write(text.data(), text.size()));
}

// The offset just past the last LF of bytes[from, to), or `from` if there is
// none. Lines are short, so the search from the end is short too.
std::size_t afterLastLineEnd(const char* bytes, std::size_t from, std::size_t to) {
  while (to > from && bytes[to - 1] != '\n') --to;
  return to;
}

LineForm lineFormOf(const BatchOptions& options) {
  if (options.explain) return LineForm::explanation;
  return options.csv ? LineForm::csvRow : LineForm::resultLine;
}

// An explanation is some hundred times its line: its chunks are the
// smallest, so that a worker's output stays within a few MiB.
std::size_t chunkSizeOf(const BatchOptions& options) {
  const std::size_t size = std::max(options.chunkSize, kMinChunkSize);
  return options.explain ? std::min(size, kExplanationChunkSize) : size;
}

// Room for a message or a report line with a name of this many bytes: those
// of longer names take memory as they are written.
constexpr std::size_t kNameRoom = 4096;

}  // namespace

BatchStream::BatchStream(const BatchOptions& options, ByteOutput& output, ByteOutput& messages)
    : output_(output),
      messages_(messages),
      interrupted_(options.interrupted),
      check_(options.check),
      watcher_(options.watcher),
      pipeline_(std::make_unique<ChunkPipeline>(options.jobs, chunkSizeOf(options),
                                                lineFormOf(options), options.check, options.engine,
                                                options.startWorker)),
      headerPending_(options.csv && !options.explain) {
  // What this thread needs as it reads and writes is taken now, with the
  // slots: a run that has started needs no more memory than it has.
  scratch_.reset(new char[pipeline_->chunkSize()]);
  line_.reserve(kNameRoom + 64 + kRejectionReasonRoom);
  if (check_) report_.reserve(kOutputBlockSize + kNameRoom + 64);
}

BatchStream::~BatchStream() = default;

// Whether the run is over for the reader and the writer: a failed write, a
// numeric failure, or an interruption, which is seen here (between blocks)
// and never in the middle of one.
bool BatchStream::halted() {
  if (!stopped_ && interruptedNow()) stopped_ = true;
  return stopped_;
}

void BatchStream::beginInput(std::string_view name) {
  inputName_ = shownName(name);
  inputStarts_ = true;
  ++inputSerial_;
  markMatched_ = 0;
  atInputStart_ = true;
  lineStart_ = 0;
  overlong_ = false;
}

bool BatchStream::feed(const char* bytes, std::size_t size) {
  // The mark may arrive split over several blocks; bytes that turn out not
  // to be one belong to the first line.
  while (atInputStart_ && size > 0) {
    if (*bytes != kByteOrderMark[markMatched_]) {
      atInputStart_ = false;
      takeBytes(kByteOrderMark, markMatched_);
      break;
    }
    ++bytes;
    --size;
    if (++markMatched_ == kByteOrderMarkSize) atInputStart_ = false;
  }
  takeBytes(bytes, size);
  return !halted();
}

void BatchStream::takeBytes(const char* bytes, std::size_t size) {
  while (size > 0 && !stopped_) {
    ChunkSlot& chunk = pipeline_->filling();
    if (overlong_) {
      // The line is only waited out; its end closes the chunk, which
      // holds it as its last line.
      const void* found = std::memchr(bytes, '\n', size);
      if (found == nullptr) return;
      const auto skipped = static_cast<std::size_t>(static_cast<const char*>(found) - bytes) + 1;
      bytes += skipped;
      size -= skipped;
      overlong_ = false;
      chunk.trailingOverlong = true;
      submitChunk();
      continue;
    }
    const std::size_t taken = std::min(size, pipeline_->chunkSize() - chunk.size);
    std::memcpy(chunk.bytes.get() + chunk.size, bytes, taken);
    bytes += taken;
    size -= taken;
    tookBytes(taken);
  }
}

// `size` bytes have arrived at the end of the filling chunk, in room.
void BatchStream::tookBytes(std::size_t size) {
  ChunkSlot& chunk = pipeline_->filling();
  const std::size_t after = afterLastLineEnd(chunk.bytes.get(), chunk.size, chunk.size + size);
  if (after != chunk.size) lineStart_ = after;  // else no LF came: the line goes on
  chunk.size += size;
  // At most the longest line and its CR are kept of a line.
  if (chunk.size - lineStart_ > kMaxLineLength + 1) {
    chunk.size = lineStart_;
    overlong_ = true;
  } else if (chunk.size == pipeline_->chunkSize()) {
    submitChunk();
  }
}

char* BatchStream::room() {
  ChunkSlot& chunk = pipeline_->filling();
  return chunk.bytes.get() + chunk.size;
}

std::size_t BatchStream::roomSize() const {
  return pipeline_->chunkSize() - pipeline_->filling().size;
}

bool BatchStream::fedRoom(std::size_t size) {
  if (halted() || size == 0) return !stopped_;
  if (atInputStart_ || overlong_) {
    // A mark to look for, or a line to wait out: feed decides what becomes
    // of the bytes, from a copy (the room is where they may go).
    std::memcpy(scratch_.get(), room(), size);
    return feed(scratch_.get(), size);
  }
  tookBytes(size);
  return !halted();
}

// Hands over the filling chunk's whole lines; the start of the line after
// them moves to the next chunk.
void BatchStream::submitChunk() {
  while (!pipeline_->nextIsFree()) writeConverted(true);
  ChunkSlot& chunk = pipeline_->filling();
  ChunkSlot& next = pipeline_->next();
  const std::size_t carried = chunk.size - lineStart_;
  std::memcpy(next.bytes.get(), chunk.bytes.get() + lineStart_, carried);
  next.size = carried;
  chunk.size = lineStart_;
  lineStart_ = 0;
  if (chunk.size > 0 || chunk.trailingOverlong) submitFilling(chunk);
  // Whatever is converted already is written now, without waiting.
  writeConverted(false);
}

// The filling chunk, labelled with its input and whether it opens it (and
// the output), goes to be converted.
void BatchStream::submitFilling(ChunkSlot& chunk) {
  chunk.name = inputName_;
  chunk.inputSerial = inputSerial_;
  chunk.startsInput = inputStarts_;
  chunk.withCsvHeader = headerPending_;
  inputStarts_ = false;
  headerPending_ = false;
  pipeline_->submit();
}

std::uint64_t BatchStream::readPositional(PositionalInput& input, std::uint64_t start,
                                          std::uint64_t size) {
  const std::uint64_t end = start + size;
  const std::uint64_t chunkSize = pipeline_->chunkSize();
  std::uint64_t at = start;
  while (at < end && !halted() && failedSerial_ != inputSerial_) {
    while (!pipeline_->nextIsFree()) writeConverted(true);
    ChunkSlot& chunk = pipeline_->filling();
    chunk.positional = true;
    const std::uint64_t next = end - at > chunkSize ? at + chunkSize : end;
    chunk.source = {&input, start, end, at, next};
    submitFilling(chunk);
    at = next;
    writeConverted(false);
  }
  // The input is closed after this: no thread may still be reading it.
  writeAllSubmitted();
  return at;
}

void BatchStream::flush() {
  if (halted()) return;
  // Only whole lines go: with none in the filling chunk there is nothing to
  // hand over (and the start of a line must stay where it is).
  if (lineStart_ > 0) submitChunk();
  writeAllSubmitted();
}

void BatchStream::endInput() {
  if (atInputStart_) takeBytes(kByteOrderMark, markMatched_);
  atInputStart_ = false;
  ChunkSlot& chunk = pipeline_->filling();
  if (overlong_) {
    overlong_ = false;
    chunk.trailingOverlong = true;
  }
  // The unended last line stays in this chunk.
  lineStart_ = chunk.size;
  if (!stopped_) submitChunk();
}

void BatchStream::inputFailed(std::string_view name, std::string_view reason) {
  // The incomplete line is dropped; the lines before it are written, then
  // the message, so that it comes after theirs.
  ChunkSlot& chunk = pipeline_->filling();
  chunk.size = lineStart_;
  overlong_ = false;
  atInputStart_ = false;
  if (!stopped_) submitChunk();
  writeAllSubmitted();
  trouble_ = true;
  message(shownName(name), reason);
}

int BatchStream::finish() {
  writeAllSubmitted();
  if (headerPending_ && !halted()) writeLines(kCsvHeader.data(), kCsvHeader.size());
  headerPending_ = false;
  // An interrupted run ends without its closing words, as the signal would
  // have ended it.
  if (rejectedLines_ > kShownMessages && !interruptedNow()) {
    const std::string total = std::to_string(rejectedLines_);
    const std::string unshown = std::to_string(rejectedLines_ - kShownMessages);
    // A check's words for its lines are those of its closing count.
    writeMessage(messages_, check_
                                ? "angles-batch: " + unshown + " more lines not read, not shown (" +
                                      total + " not read in all)\n"
                                : "angles-batch: " + unshown + " more rejected lines not shown (" +
                                      total + " rejected in all)\n");
  }
  if (check_ && !interruptedNow()) {
    writeMessage(messages_, checkSummary(checkedLines_, differingLines_, rejectedLines_));
  }
  if (numericFailure_) return kFailureExitStatus;
  if (trouble_) return kBatchTrouble;
  if (check_) {
    if (differingLines_ > 0) return kCheckSomeDiffer;
    return rejectedLines_ > 0 ? kCheckSomeUnread : kCheckAllAgree;
  }
  return rejectedLines_ > 0 ? kBatchSomeRejected : kBatchAllConverted;
}

// Writes the converted chunks at the head of the ring, in order; with `wait`
// at least one, waiting for its conversion.
void BatchStream::writeConverted(bool wait) {
  while (ChunkSlot* chunk = pipeline_->oldestConverted(wait)) {
    writeChunk(*chunk);
    pipeline_->releaseOldest();
    wait = false;
  }
}

void BatchStream::writeAllSubmitted() {
  while (pipeline_->pending()) writeConverted(true);
}

void BatchStream::writeChunk(const ChunkSlot& chunk) {
  if (halted()) return;  // after a failure or an interruption nothing more is written
  if (chunk.outOfMemory) {
    stopForMemory();
    return;
  }
  // The names and messages below take memory, which may run out: then
  // outOfMemory() drops this chunk rather than write its messages twice.
  writing_ = true;
  if (chunk.startsInput) {
    writtenName_ = chunk.name;
    linesWritten_ = 0;
  }
  if (chunk.inputSerial == failedSerial_) {  // past a failed read
    writing_ = false;
    return;
  }
  const ChunkResult& result = chunk.result;
  for (const ChunkMessage& rejection : result.messages) {
    if (shownMessages_ == kShownMessages) break;
    ++shownMessages_;
    message(writtenName_, linesWritten_ + rejection.line, rejection.text());
  }
  rejectedLines_ += result.rejected;
  if (result.failed) {
    message(writtenName_, linesWritten_ + result.failure.line,
            "numeric failure; its report follows on standard output");
  }
  if (check_) {
    // The report in blocks of whole lines; should memory run out for a
    // long name, the chunk is dropped before it counts.
    std::size_t start = 0;
    for (const ChunkDifference& difference : result.differences) {
      const std::string_view text(result.output.data() + start, difference.end - start);
      start = difference.end;
      if (!report_.empty() &&
          report_.size() + writtenName_.size() + 24 + text.size() > kOutputBlockSize) {
        writeLines(report_.data(), report_.size());
        report_.clear();
      }
      appendCheckReport(report_, writtenName_, linesWritten_ + difference.line, text);
    }
    writing_ = false;
    checkedLines_ += result.checked;
    differingLines_ += result.differences.size();
    writeLines(report_.data(), report_.size());
    report_.clear();
  } else {
    writing_ = false;
    writeLines(result.output.data(), result.output.size());
  }
  if (result.failed) writeFailure(result.failure);
  linesWritten_ += result.lines;
  if (chunk.readFailed && !stopped_) {
    // As for a failed read of a stream: the whole lines before it are
    // written, the message follows them, and the input ends there.
    // Its lines are written: should the message's memory run out, the
    // chunk is dropped rather than written again.
    writing_ = true;
    failedSerial_ = chunk.inputSerial;
    trouble_ = true;
    message(writtenName_, "cannot read: " + chunk.readFailure);
    writing_ = false;
  }
  if (watcher_ != nullptr) {
    watcher_->chunkWritten(chunk.positional ? chunk.source.end - chunk.source.begin : chunk.size,
                           result.lines);
  }
}

// Everything before the failing line is written; then the report, in the
// bytes and on the stream that angles uses for it, and the run ends.
void BatchStream::writeFailure(const ChunkFailure& failure) {
  const FailureReport report = formatFailureReport(
      failure.failure.className, failure.failure.message, failure.failure.raiseAddress, nullptr, 0);
  if (!stopped_) static_cast<void>(output_.write(report.bytes, report.size));
  numericFailure_ = true;
  stopped_ = true;
}

// In blocks of at most kOutputBlockSize bytes of whole lines.
void BatchStream::writeLines(const char* bytes, std::size_t size) {
  // A block that was begun is written to its end (the output's write goes on
  // through interrupted system calls); the next is not begun once the run is
  // interrupted, so the output ends at a line end.
  while (size > 0 && !halted()) {
    std::size_t block = size;
    if (block > kOutputBlockSize) {
      block = afterLastLineEnd(bytes, 0, kOutputBlockSize);
      if (block == 0) block = kOutputBlockSize;  // no line is that long
    }
    const WriteResult result = output_.write(bytes, block);
    bytes += block;
    size -= block;
    if (result.outcome == WriteOutcome::written) continue;
    stopped_ = true;
    if (result.outcome == WriteOutcome::failed) {
      trouble_ = true;
      writeMessage(messages_,
                   "angles-batch: cannot write standard output: " + result.reason + "\n");
    }
  }
}

// The message is a constant: writing it takes no memory.
void BatchStream::stopForMemory() {
  if (!stopped_) writeMessage(messages_, "angles-batch: out of memory\n");
  stopped_ = true;
  trouble_ = true;
}

void BatchStream::outOfMemory() {
  try {
    // The chunk whose messages were being written when memory ran out is
    // dropped whole; the converted chunks before the failure are written.
    if (writing_) {
      writing_ = false;
      pipeline_->releaseOldest();
    }
    writeAllSubmitted();
  } catch (const std::bad_alloc&) {
    // Nothing more can be written in order.
  }
  stopForMemory();
}

void BatchStream::message(std::string_view where, std::string_view text) {
  line_.assign("angles-batch: ");
  line_.append(where);
  line_ += ": ";
  line_.append(text);
  line_ += '\n';
  writeMessage(messages_, line_);
}

void BatchStream::message(std::string_view name, std::uint64_t line, std::string_view text) {
  line_.assign("angles-batch: ");
  line_.append(name);
  line_ += ':';
  char digits[20];
  line_.append(digits, app::decimal::appendCount(line, digits));
  line_ += ": ";
  line_.append(text);
  line_ += '\n';
  writeMessage(messages_, line_);
}

}  // namespace angles::stream
