/*
 * Turns input bytes, arriving in blocks cut at any point, into output lines that keep the order of
 * the input lines. feed() finds the line ends, completeLine() sorts each line into convert(),
 * reject() or an empty line, and append() gathers the results in block_ until flush() writes them.
 * A line cut by the end of a block waits in carried_. beginInput() precedes an input's feed()
 * calls, endInput() completes its last line, and finish() comes last, since it writes what is
 * still gathered and picks the exit status. Once stopped_ is set, no further line is converted.
 */
#include "app/angles_batch/batch_stream.h"

#include <cstring>

#include "angles/extended_math.h"
#include "app/angles_batch/csv_row.h"
#include "app/failure_report.h"
#include "app/result_line.h"

namespace angles::app {

namespace {

// The UTF-8 encoding of U+FEFF.
constexpr char kByteOrderMark[] = {'\xEF', '\xBB', '\xBF'};
constexpr std::size_t kByteOrderMarkSize = sizeof kByteOrderMark;

constexpr char kCsvHeader[] = "x1,y1,z1,x2,y2,z2,uX,uY\n";
// Seven commas make eight empty fields, matching the header, so a line without a result still has
// its row.
constexpr char kCsvEmptyRow[] = ",,,,,,,\n";
constexpr char kEmptyLine[] = "\r\n";

// A message to standard error, in one write: a failure there cannot be
// reported anywhere.
void writeMessage(ByteOutput& messages, std::string_view text) {
  static_cast<void>(messages.write(text.data(), text.size()));
}

}  // namespace

BatchStream::BatchStream(bool csv, ByteOutput& output, ByteOutput& messages, AngleFunction angles)
    : csv_(csv), output_(output), messages_(messages), angles_(angles) {
  // Added here and not in beginInput(), so that several inputs share one header.
  if (csv_) append(kCsvHeader, sizeof kCsvHeader - 1);
}

void BatchStream::beginInput(std::string_view name) {
  name_.assign(name);
  lineNumber_ = 0;
  markMatched_ = 0;
  atInputStart_ = true;
  carriedSize_ = 0;
  overlong_ = false;
}

bool BatchStream::feed(const char* bytes, std::size_t size) {
  // The mark may arrive split over several blocks; bytes that turn out not
  // to be one belong to the first line.
  while (atInputStart_ && size > 0) {
    // For an input starting EF BB 31, two bytes match and the third does not: EF BB go back into
    // the line, and 31, not yet consumed, is left to the loop below.
    if (*bytes != kByteOrderMark[markMatched_]) {
      atInputStart_ = false;
      takeBytes(kByteOrderMark, markMatched_);
      break;
    }
    ++bytes;
    --size;
    if (++markMatched_ == kByteOrderMarkSize) atInputStart_ = false;
  }
  while (size > 0 && !stopped_) {
    const void* found = std::memchr(bytes, '\n', size);
    if (found == nullptr) {
      takeBytes(bytes, size);
      break;
    }
    const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
    // An overlong line has carriedSize_ 0 as well, so the flag must be tested too, or its tail
    // would be taken for a line of its own.
    if (carriedSize_ == 0 && !overlong_) {
      completeLine({bytes, length}, true);  // the whole line is in this block
    } else {
      takeBytes(bytes, length);
      completeCarriedLine(true);
    }
    bytes += length + 1;
    size -= length + 1;
  }
  return !stopped_;
}

void BatchStream::endInput() {
  // An input that ends inside a partial mark has those one or two bytes as its line. For an empty
  // input this adds nothing, and no line is completed.
  if (atInputStart_) takeBytes(kByteOrderMark, markMatched_);
  atInputStart_ = false;
  if (carriedSize_ > 0 || overlong_) completeCarriedLine(false);
}

void BatchStream::inputFailed(std::string_view name, std::string_view reason) {
  // The partial line is dropped, not converted from cut-off bytes, and a following endInput()
  // finds nothing to complete.
  carriedSize_ = 0;
  overlong_ = false;
  atInputStart_ = false;
  trouble_ = true;
  message(name, reason);
}

int BatchStream::finish() {
  // This comes before the status is chosen, because a failed write here sets trouble_.
  flush();
  if (rejectedLines_ > kShownMessages) {
    const std::string total = std::to_string(rejectedLines_);
    const std::string unshown = std::to_string(rejectedLines_ - kShownMessages);
    writeMessage(messages_, "angles-batch: " + unshown + " more rejected lines not shown (" +
                                total + " rejected in all)\n");
  }
  // The gravest outcome wins: a numeric failure over trouble, and trouble over rejected lines.
  if (numericFailure_) return kFailureExitStatus;
  if (trouble_) return kBatchTrouble;
  return rejectedLines_ > 0 ? kBatchSomeRejected : kBatchAllConverted;
}

void BatchStream::takeBytes(const char* bytes, std::size_t size) {
  if (overlong_) return;
  // carriedSize_ never exceeds the buffer, so the subtraction cannot wrap, whereas a sum of the
  // two sizes might.
  if (size > sizeof carried_ - carriedSize_) {
    overlong_ = true;  // from here on the line is only waited out
    carriedSize_ = 0;
    return;
  }
  std::memcpy(carried_ + carriedSize_, bytes, size);
  carriedSize_ += size;
}

void BatchStream::completeCarriedLine(bool ended) {
  const bool overlong = overlong_;
  // The view stays valid after the resets below: they leave the bytes alone, and carried_ is not
  // written again until this line is done.
  const std::string_view line(carried_, carriedSize_);
  carriedSize_ = 0;
  overlong_ = false;
  if (overlong) {
    // completeLine() is skipped on this path, so the line is counted here to keep later line
    // numbers right.
    ++lineNumber_;
    MoveLine tooLong{};
    tooLong.kind = LineKind::tooLong;
    reject(tooLong);
    return;
  }
  completeLine(line, ended);
}

void BatchStream::completeLine(std::string_view line, bool ended) {
  if (stopped_) return;
  // Only the CR right before the LF is part of the line end.
  if (ended && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  ++lineNumber_;
  // Measured after the CR is removed, so a line of exactly the limit passes with either line end.
  if (line.size() > kMaxLineLength) {
    MoveLine tooLong{};
    tooLong.kind = LineKind::tooLong;
    reject(tooLong);
    return;
  }
  const MoveLine read = readMoveLine(line);
  switch (read.kind) {
    case LineKind::move:
      convert(read);
      break;
    case LineKind::blank:
      appendEmptyLine();
      break;
    default:
      reject(read);
      break;
  }
}

void BatchStream::convert(const MoveLine& line) {
  Angles angles{};
  try {
    angles = angles_(line.startPoint, line.endPoint);
  } catch (const Exception& failure) {
    // Everything before this line is written first, then the report, in
    // the bytes and on the stream that angles uses for it.
    message(name_ + ":" + std::to_string(lineNumber_),
            "numeric failure; its report follows on standard output");
    // Must run before stopped_ is set, as flush() does nothing afterwards. It may set stopped_
    // itself when the write fails, and then the report is not attempted.
    flush();
    const FailureReport report = formatFailureReport(failure.className(), failure.message(),
                                                     failure.raiseAddress(), nullptr, 0);
    if (!stopped_) static_cast<void>(output_.write(report.bytes, report.size));
    numericFailure_ = true;
    stopped_ = true;
    return;
  }
  if (csv_) {
    const CsvRow row = formatCsvRow(line.startPoint, line.endPoint, angles);
    append(row.bytes, row.size);
  } else {
    const ResultLine result =
        formatResultLine(line.startPoint, line.endPoint, angles.uX, angles.uY);
    append(result.bytes, result.size);
  }
}

void BatchStream::reject(const MoveLine& line) {
  if (stopped_) return;
  ++rejectedLines_;
  if (rejectedLines_ <= kShownMessages) {
    // Messages go out at once while results wait in block_, so a message can appear before the
    // results of earlier lines.
    message(name_ + ":" + std::to_string(lineNumber_), rejectionReason(line));
  }
  appendEmptyLine();
}

void BatchStream::appendEmptyLine() {
  if (csv_) {
    append(kCsvEmptyRow, sizeof kCsvEmptyRow - 1);
  } else {
    append(kEmptyLine, sizeof kEmptyLine - 1);
  }
}

void BatchStream::append(const char* bytes, std::size_t size) {
  if (stopped_) return;
  // Flushing before a piece that does not fit, instead of splitting it, makes each block end at a
  // line end. A piece must itself be no larger than block_.
  if (size > sizeof block_ - blockSize_) flush();
  if (stopped_) return;
  std::memcpy(block_ + blockSize_, bytes, size);
  blockSize_ += size;
}

void BatchStream::flush() {
  if (stopped_ || blockSize_ == 0) return;
  const WriteResult result = output_.write(block_, blockSize_);
  // Emptied whatever the outcome, so a block that failed is not tried again.
  blockSize_ = 0;
  if (result.outcome == WriteOutcome::written) return;
  // An outcome that is neither written nor failed also stops the run, but without a message and
  // without affecting the exit status.
  stopped_ = true;
  if (result.outcome == WriteOutcome::failed) {
    trouble_ = true;
    writeMessage(messages_, "angles-batch: cannot write standard output: " + result.reason + "\n");
  }
}

void BatchStream::message(std::string_view where, std::string_view text) {
  std::string line = "angles-batch: ";
  line.append(where);
  line += ": ";
  line.append(text);
  line += '\n';
  writeMessage(messages_, line);
}

}  // namespace angles::app
