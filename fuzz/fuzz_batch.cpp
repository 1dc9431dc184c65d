// The stream of angles-batch from arbitrary bytes: reader, splitter and
// writer together. The first byte picks CSV or not and the size of the
// blocks the rest arrives in. Whatever the bytes:
//  - there is one output line (one row after the CSV header) per input line,
//    as a plain reading of the input cuts it into lines;
//  - each is the result line of that line's six fields (or their CSV row) if
//    the plain reading finds six coordinates there, and empty otherwise;
//  - readMove finds a move in exactly those lines, with the same six, and
//    readMoveText too, giving the texts of exactly the lines that are their
//    six numbers as the result line writes them, joined by single spaces
//    or commas; the result line and the CSV row written from those texts
//    are the ones built from the numbers;
//  - one message per rejected line, the exit status 1 exactly when some line
//    was rejected, and nothing for the sanitizers to report;
//  - three worker threads give the bytes of one job on both streams, and so
//    does the input read at offsets, as a regular file is.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "angles/app/csv_row.h"
#include "angles/app/move_line.h"
#include "angles/direction_angles.h"
#include "angles/stream/batch_stream.h"
#include "collecting_output.h"
#include "reference_batch.h"
#include "string_at_offsets.h"
#include "test_fpu.h"

namespace {

// Built from the standard library's digits, not from the formatter the
// stream uses.
std::string expectedLine(const reference::Line& line, bool csv, angles::Angles a) {
  if (line.kind != reference::LineKind::move) return csv ? ",,,,,,,\n" : "\r\n";
  const auto& c = line.coordinates;
  const auto n = [](std::int32_t v) { return std::to_string(v); };
  if (!csv) {
    return "[" + n(c[0]) + "," + n(c[1]) + "," + n(c[2]) + "] => [" + n(c[3]) + "," + n(c[4]) +
           "," + n(c[5]) + "]: uX=" + n(a.uX) + " uY=" + n(a.uY) + "\r\n";
  }
  std::string row;
  for (const std::int32_t v : {c[0], c[1], c[2], c[3], c[4], c[5], a.uX, a.uY}) row += n(v) + ",";
  row.back() = '\n';
  return row;
}

// One run of the stream over `input` in blocks of `block` bytes.
struct Run {
  angles::app::CollectingOutput output;
  angles::app::CollectingOutput messages;  // one write per message
  int status = 0;
};

void runStream(std::string_view input, bool csv, std::size_t block, std::size_t jobs, Run& run) {
  angles::FloatingPointScope fpu;  // gives libFuzzer its own control word back
  angles::stream::BatchOptions options;
  options.csv = csv;
  options.jobs = jobs;
  // The smallest chunks, so that an input of a few kilobytes spans several.
  options.chunkSize = angles::stream::kMinChunkSize;
  angles::stream::BatchStream stream(options, run.output, run.messages);
  stream.beginInput("fuzz");
  for (std::size_t at = 0; at < input.size(); at += block) {
    const std::string_view part = input.substr(at, block);
    if (!stream.feed(part.data(), part.size())) std::abort();
  }
  stream.endInput();
  run.status = stream.finish();
}

void runAtOffsets(std::string_view input, bool csv, std::size_t jobs, Run& run) {
  angles::FloatingPointScope fpu;
  angles::stream::BatchOptions options;
  options.csv = csv;
  options.jobs = jobs;
  options.chunkSize = angles::stream::kMinChunkSize;
  angles::stream::BatchStream stream(options, run.output, run.messages);
  reference::StringAtOffsets file(input);  // as a regular file is read
  stream.beginInput("fuzz");
  stream.readPositional(file, 0, input.size());
  stream.endInput();
  run.status = stream.finish();
}

// The quicker readers the stream may call instead: a move exactly when the
// reference finds one, with the same points; readMoveText gives the texts
// of exactly the copyable lines, and the lines written from them are those
// built from the standard library's digits.
void checkReadMove(const std::string& line, const reference::Line& want) {
  if (line.size() > angles::app::kMaxLineLength) return;  // the stream's own limit
  const auto& c = want.coordinates;
  const auto same = [&c](angles::Point start, angles::Point end) {
    return start.x == c[0] && start.y == c[1] && start.z == c[2] && end.x == c[3] &&
           end.y == c[4] && end.z == c[5];
  };
  angles::Point start{}, end{};
  const bool move = angles::app::readMove(line, start, end);
  if (move != (want.kind == reference::LineKind::move)) std::abort();
  if (move && !same(start, end)) std::abort();

  // In a buffer of the line's own size, so that a read past it is caught.
  const std::unique_ptr<char[]> bytes(new char[line.size() + 1]);
  std::memcpy(bytes.get(), line.data(), line.size());
  const std::string_view exact(bytes.get(), line.size());
  angles::app::MoveText text{};
  angles::Point textStart{}, textEnd{};
  if (angles::app::readMoveText(exact, textStart, textEnd, text) != move) std::abort();
  if (move && !same(textStart, textEnd)) std::abort();
  if ((text.bytes != nullptr) != reference::copyable(line, want)) std::abort();
  if (text.bytes == nullptr) return;
  const angles::Angles a{static_cast<std::int32_t>(line.size() % 361), 360};
  char out[angles::app::kResultLineRoom];
  if (std::string(out, angles::app::appendResultLineText(text, a.uX, a.uY, out)) !=
      expectedLine(want, false, a)) {
    std::abort();
  }
  char row[angles::app::kCsvRowRoom];
  if (std::string(row, angles::app::appendCsvRowText(text, a, row)) !=
      expectedLine(want, true, a)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool csv = (data[0] & 1) != 0;
  const std::size_t block = 1 + (data[0] >> 1);
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string expected = csv ? "x1,y1,z1,x2,y2,z2,uX,uY\n" : "";
  std::size_t rejected = 0;
  {
    angles::FloatingPointScope fpu;
    for (const std::string& line : reference::linesOf(input)) {
      const reference::Line want = reference::readLine(line);
      checkReadMove(line, want);
      if (want.kind == reference::LineKind::rejected) ++rejected;
      angles::Angles a{};
      if (want.kind == reference::LineKind::move) {
        const auto& c = want.coordinates;
        a = angles::computeAngles({c[0], c[1], c[2]}, {c[3], c[4], c[5]});
      }
      expected += expectedLine(want, csv, a);
    }
  }
  // One job, then three threads, which must give the same bytes on both
  // streams.
  Run one;
  runStream(input, csv, block, 1, one);
  Run three;
  runStream(input, csv, block, 3, three);
  Run atOffsets;
  runAtOffsets(input, csv, 2, atOffsets);
  if (one.output.bytes != expected || three.output.bytes != expected) std::abort();
  if (atOffsets.output.bytes != expected) std::abort();
  if (three.messages.bytes != one.messages.bytes) std::abort();
  if (atOffsets.messages.bytes != one.messages.bytes) std::abort();
  if (atOffsets.status != one.status) std::abort();
  const std::size_t shown =
      rejected <= angles::stream::kShownMessages ? rejected : angles::stream::kShownMessages + 1;
  if (one.messages.writes != shown) std::abort();
  if (one.status != (rejected > 0 ? 1 : 0) || three.status != one.status) std::abort();
  return 0;
}
