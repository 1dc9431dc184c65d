#include "angles/stream/batch_chunk.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "angles/app/csv_row.h"
#include "angles/app/explanation_json.h"
#include "angles/app/move_line.h"
#include "angles/app/result_line.h"
#include "angles/explain.h"
#include "angles/extended_math.h"
#include "angles/floating_point_scope.h"
#include "angles/stream/batch_stream.h"
#include "byte_order_mark.h"
#include "chunk_lines.h"
#include "src/app/any_line.h"
#include "src/app/plain_move.h"
#include "src/app/result_text.h"

namespace angles::stream {

using namespace angles::app;

namespace {

constexpr char kEmptyLine[] = "\r\n";

// Lines are read a group at a time, the group's moves go through the engine
// in one call, then the group is written: the engine's per-call set-up is
// spread over many moves, and a group's lines stay in the first-level cache.
constexpr std::size_t kGroupLines = 256;

}  // namespace

void OutputBytes::provide(std::size_t capacity) {
  size_ = 0;
  if (capacity <= capacity_) return;
  bytes_.reset();  // the old buffer is given back before the new one is taken
  capacity_ = 0;
  bytes_.reset(new char[capacity]);
  capacity_ = capacity;
}

std::size_t chunkOutputBound(LineForm form, bool check, std::size_t chunkSize) {
  constexpr std::size_t kReportLineRoom = 4 * 11 + 24;
  std::size_t perByte = 4;
  std::size_t lineRoom = kResultLineRoom;
  if (check) {
    lineRoom = kReportLineRoom;
  } else if (form == LineForm::csvRow) {
    perByte = 8;
    lineRoom = kCsvRowRoom;
  } else if (form == LineForm::explanation) {
    perByte = 125;
    lineRoom = kExplanationJsonRoom;
  }
  return perByte * chunkSize + 2 * lineRoom + kCsvHeader.size();
}

std::size_t chunkDifferenceBound(std::size_t chunkSize) { return chunkSize / 16 + 2; }

char* OutputBytes::reserve(std::size_t room) {
  if (room > capacity_ - size_) {
    const std::size_t capacity = std::max(2 * capacity_, size_ + room + kChunkSize);
    std::unique_ptr<char[]> bytes(new char[capacity]);
    if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
  }
  return bytes_.get() + size_;
}

void OutputBytes::append(const char* bytes, std::size_t size) {
  std::memcpy(reserve(size), bytes, size);
  size_ += size;
}

namespace {

class ChunkConverter {
 public:
  // What a line is, for its output.
  enum class Kind : std::uint8_t { move, blank, header, rejected };

  ChunkConverter(LineForm form, bool headerWritten, MoveEngine engine, ChunkResult& result)
      : csv_(form == LineForm::csvRow),
        headerWritten_(headerWritten),
        explain_(form == LineForm::explanation),
        engine_(engine),
        result_(result) {}

  // False once a failure has ended the chunk. A line whose bytes have been
  // classed (`marks`, when `marked`) is read from its marks when it has the
  // common form.
  bool line(const ChunkLine& line, const plain::LineMarks& marks, bool marked) {
    if (line.overlong) return overlongLine();
    const std::string_view text = line.text;
    Move& move = moves_[moveCount_];
    MoveText& moveText = texts_[moveCount_];
    if (marked && plain::readMarkedMove(text, marks, move.startPoint, move.endPoint, moveText)) {
      kinds_[count_] = Kind::move;
      ++moveCount_;
      return ++count_ < kGroupLines || writeGroup();
    }
    // One reading of the line: its points (and where the texts of its
    // fields lie, for copying), or what it is and why it was rejected.
    const bool isMove =
        marked ? readOtherMove(text, move.startPoint, move.endPoint, read_[count_])
               : readMoveText(text, move.startPoint, move.endPoint, moveText, read_[count_]);
    if (marked) moveText.bytes = nullptr;
    if (isMove) {
      kinds_[count_] = Kind::move;
      ++moveCount_;
    } else if (read_[count_].kind == LineKind::blank) {
      kinds_[count_] = Kind::blank;
    } else if (line.first && isCsvHeader(text)) {
      // A CSV file of moves that starts with its header: no move, no fault.
      kinds_[count_] = Kind::header;
    } else {
      kinds_[count_] = Kind::rejected;
    }
    return ++count_ < kGroupLines || writeGroup();
  }

  bool overlongLine() {
    read_[count_] = MoveLine{};
    read_[count_].kind = LineKind::tooLong;
    kinds_[count_] = Kind::rejected;
    return ++count_ < kGroupLines || writeGroup();
  }

  // Writes the lines read so far; false if the computation failed. The
  // explanations of a group run under one environment of their own.
  bool writeGroup() {
    if (explain_) {
      const FloatingPointScope scope;
      return writeLines();
    }
    return writeLines();
  }

 private:
  bool writeLines() {
    // An explanation computes the pair itself: the engine is not asked.
    const ManyResult done =
        explain_ ? ManyResult{moveCount_, false, {}} : engine_(moves_, moveCount_, angles_);
    // Past the moves converted, the first move not converted is the one
    // that failed.
    const std::size_t converted = done.failed ? done.count : moveCount_;
    failure_ = done.failure;
    if (converted == count_ && !csv_ && !explain_) {
      writeMoveLines();
      return true;
    }
    std::size_t move = 0;
    for (std::size_t i = 0; i < count_; ++i) {
      ++result_.lines;
      switch (kinds_[i]) {
        case Kind::move:
          if (move == converted) return fail();
          if (explain_) {
            if (!writeExplanation(moves_[move])) return fail();
          } else {
            writeMove(moves_[move], texts_[move], angles_[move]);
          }
          ++move;
          break;
        case Kind::blank:
          writeEmptyLine();
          break;
        case Kind::header:
          writeHeaderLine();
          break;
        case Kind::rejected:
          reject(read_[i]);
          break;
      }
    }
    count_ = 0;
    moveCount_ = 0;
    return true;
  }

  // A group of moves only, all converted, as result lines, in a loop of
  // their own with the writers inline. The room for all of them is taken
  // at once where the buffer has it already (everywhere but near the end
  // of a chunk of about the size it was provided for), else a line's room
  // at a time: the buffer grows only when the lines need it.
  void writeMoveLines() {
    OutputBytes& out = result_.output;
    if (count_ * kResultLineRoom <= out.capacity() - out.size()) {
      char* at = out.reserve(count_ * kResultLineRoom);
      for (std::size_t i = 0; i < count_; ++i) at = writeMoveLine(i, at);
      out.grown(at);
    } else {
      for (std::size_t i = 0; i < count_; ++i) {
        out.grown(writeMoveLine(i, out.reserve(kResultLineRoom)));
      }
    }
    result_.lines += count_;
    count_ = 0;
    moveCount_ = 0;
  }

  ANGLES_ALWAYS_INLINE char* writeMoveLine(std::size_t i, char* at) const {
    const Move& move = moves_[i];
    const MoveText& text = texts_[i];
    const Angles angles = angles_[i];
    return text.bytes != nullptr
               ? writer::appendResultLineText(text, angles.uX, angles.uY, at)
               : writer::appendResultLine(move.startPoint, move.endPoint, angles.uX, angles.uY, at);
  }

  bool fail() {
    result_.failed = true;
    result_.failure = {result_.lines, failure_};
    return false;
  }

  // A move whose fields are written as formatDecimal writes them has them
  // copied from its line (which stays in the chunk until it is written).
  void writeMove(const Move& move, const MoveText& text, Angles angles) {
    OutputBytes& out = result_.output;
    if (text.bytes != nullptr) {
      if (csv_) {
        out.grown(appendCsvRowText(text, angles, out.reserve(kCsvRowRoom)));
      } else {
        out.grown(appendResultLineText(text, angles.uX, angles.uY, out.reserve(kResultLineRoom)));
      }
    } else if (csv_) {
      out.grown(appendCsvRow(move.startPoint, move.endPoint, angles, out.reserve(kCsvRowRoom)));
    } else {
      out.grown(appendResultLine(move.startPoint, move.endPoint, angles.uX, angles.uY,
                                 out.reserve(kResultLineRoom)));
    }
  }

  // The explanation's own steps may raise what the engine raised: the same
  // failure, on the same line.
  bool writeExplanation(const Move& move) {
    try {
      const Explanation explanation = explainMoveInScope(move.startPoint, move.endPoint);
      OutputBytes& out = result_.output;
      out.grown(appendExplanationJson(explanation, out.reserve(kExplanationJsonRoom)));
      return true;
    } catch (const Exception& failure) {
      failure_ = {failure.className(), failure.message(), failure.raiseAddress()};
      return false;
    }
  }

  void writeEmptyLine() {
    if (explain_) {
      result_.output.append(kBlankLineJson.data(), kBlankLineJson.size());
    } else if (csv_) {
      result_.output.append(kCsvEmptyRow.data(), kCsvEmptyRow.size());
    } else {
      result_.output.append(kEmptyLine, sizeof kEmptyLine - 1);
    }
  }

  // The header of a CSV file of moves: where the output's own CSV header
  // has just been written for it (the first line of the output), nothing
  // more; else the line of a line that gives no move.
  void writeHeaderLine() {
    if (explain_) {
      result_.output.append(kHeaderLineJson.data(), kHeaderLineJson.size());
    } else if (!(csv_ && result_.lines == 1 && headerWritten_)) {
      writeEmptyLine();
    }
  }

  // The reason is written where the message keeps it, or (past the shown
  // messages) in a buffer of its own: no memory is taken for it.
  void reject(const MoveLine& read) {
    ++result_.rejected;
    char unshown[kRejectionReasonRoom];
    std::string_view reason;
    if (result_.messages.size() < kShownMessages) {
      ChunkMessage& message = result_.messages.emplace_back();
      message.line = result_.lines;
      message.size = writeRejectionReason(read, message.reason);
      reason = message.text();
    } else if (explain_) {
      reason = {unshown, writeRejectionReason(read, unshown)};
    }
    if (explain_) {
      OutputBytes& out = result_.output;
      out.grown(appendRejectedLineJson(reason, out.reserve(kExplanationJsonRoom)));
      return;
    }
    writeEmptyLine();
  }

  bool csv_;
  bool headerWritten_;  // the chunk's output starts with the CSV header
  bool explain_;
  MoveEngine engine_;
  ChunkResult& result_;
  NumericFailure failure_{};
  std::size_t count_ = 0;
  std::size_t moveCount_ = 0;
  Kind kinds_[kGroupLines];
  MoveLine read_[kGroupLines];  // what each line that is no move is
  Move moves_[kGroupLines];
  MoveText texts_[kGroupLines];  // of each move, as readMoveText gives them
  Angles angles_[kGroupLines];
};

}  // namespace

void convertChunk(const ChunkInput& chunk, LineForm form, MoveEngine engine, ChunkResult& result) {
  result.output.clear();
  result.messages.clear();
  result.lines = 0;
  result.rejected = 0;
  result.failed = false;
  if (chunk.withCsvHeader) result.output.append(kCsvHeader.data(), kCsvHeader.size());

  ChunkConverter converter(form, chunk.withCsvHeader, engine, result);
  MarkedChunkLines lines(chunk);
  // What each line is read into lives for that line only, in registers.
  for (;;) {
    ChunkLine line;
    plain::LineMarks marks{};
    bool marked = false;
    if (!lines.next(line, marks, marked)) break;
    if (!converter.line(line, marks, marked)) return;
  }
  converter.writeGroup();
}

namespace {

const char* findLineEnd(const char* from, const char* to) {
  return static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(to - from)));
}

}  // namespace

bool convertPositionalChunk(const PositionalChunk& chunk, char* buffer, LineForm form,
                            bool withCsvHeader, MoveEngine engine, ChunkResult& result,
                            std::string& reason, ChunkConvert convert) {
  // From the byte before the range (none at the input's start) to the end
  // of the longest line that may start in it, or the input's end.
  const std::uint64_t from = chunk.begin > chunk.inputStart ? chunk.begin - 1 : chunk.begin;
  std::uint64_t to = chunk.end + kPositionalExtra - 1;
  if (to > chunk.inputEnd) to = chunk.inputEnd;
  std::size_t size = 0;
  const auto wanted = static_cast<std::size_t>(to - from);
  bool whole = true;
  while (size < wanted) {
    std::size_t got = 0;
    if (!chunk.input->readAt(from + size, buffer + size, wanted - size, got, reason)) {
      whole = false;
      break;
    }
    if (got == 0) {  // before the size it had: it became shorter as it was read
      reason.assign(kInputBecameShorter);
      whole = false;
      break;
    }
    size += got;
  }
  const bool inputEndsHere = whole && from + size == chunk.inputEnd;
  const char* const bufferEnd = buffer + size;
  const char* const rangeEnd = buffer + (chunk.end - from < size ? chunk.end - from : size);

  // The first line of the range: the input's first (after its mark), or the
  // one after the first LF from the byte before the range on.
  const char* first = buffer;
  if (chunk.begin == chunk.inputStart) {
    first += leadingByteOrderMark(buffer, size);
  } else {
    const char* lineEnd = findLineEnd(buffer, bufferEnd);
    first = lineEnd == nullptr ? bufferEnd : lineEnd + 1;
  }

  // The lines that start before the range's end, each read to its LF; the
  // last may instead end the input, or run past the bytes read, which makes
  // it longer than the longest line. The last of them is the line that holds
  // the range's last byte, so only its LF is looked for (convertChunk finds
  // the others as it reads them): the first LF from that byte on.
  ChunkInput input{first, 0, false, withCsvHeader, chunk.begin == chunk.inputStart};
  const char* at = first;
  if (first < rangeEnd) {
    const char* lineEnd = findLineEnd(rangeEnd - 1, bufferEnd);
    if (lineEnd != nullptr) {
      at = lineEnd + 1;
    } else if (inputEndsHere) {
      at = bufferEnd;  // the unended last line of the input
    } else if (!whole) {
      // The line that the failed read cut short is dropped, as a pipe's
      // unfinished line is: the whole lines before it are converted.
      at = rangeEnd;
      while (at > first && at[-1] != '\n') --at;
    } else {
      // The chunk ends before that line, which starts after the last LF
      // before the range's last byte (or is the first line).
      input.trailingOverlong = true;
      at = rangeEnd - 1;
      while (at > first && at[-1] != '\n') --at;
    }
  }
  input.size = static_cast<std::size_t>(at - first);
  convert(input, form, engine, result);
  return whole;
}

}  // namespace angles::stream
