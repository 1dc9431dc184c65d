// The stream of angles-batch from arbitrary bytes: reader, splitter and
// writer together. The first byte picks the mode (result lines, CSV,
// --explain or --check: its two low bits) and the size of the blocks the
// rest arrives in. Converting, whatever the bytes:
//  - there is one output line (one row after the CSV header) per input line,
//    as a plain reading of the input cuts it into lines;
//  - each is the result line of that line's six fields (or their CSV row) if
//    the plain reading finds six coordinates there, and empty otherwise (a
//    CSV header as the first line gives no row of its own);
//  - readMove finds a move in exactly those lines, with the same six, and
//    readMoveText too, giving the texts of exactly the lines that are their
//    six numbers as the result line writes them, joined by single spaces
//    or commas; the result line and the CSV row written from those texts
//    are the ones built from the numbers;
//  - one message per rejected line, the exit status 1 exactly when some line
//    was rejected, and nothing for the sanitizers to report;
//  - three worker threads give the bytes of one job on both streams, and so
//    does the input read at offsets, as a regular file is;
//  - a check of that output (fed in the same blocks, on one job and on two)
//    reports nothing: every move line checked, none differing, none unread.
// With --explain: one JSON object per input line, each the object of its
// line's kind, a move's with its points first and the library's angles
// last, and byte for byte the one explainMove gives; the messages and the
// status of the conversion; the same bytes on three jobs and at offsets.
// With --check, of the bytes themselves: the same bytes on three jobs and
// at offsets; one report line per differing line, in order, within the
// input; the closing count adds up with the messages and the status.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "angles/app/csv_row.h"
#include "angles/app/explanation_json.h"
#include "angles/app/move_line.h"
#include "angles/direction_angles.h"
#include "angles/explain.h"
#include "angles/stream/batch_stream.h"
#include "collecting_output.h"
#include "reference_batch.h"
#include "string_at_offsets.h"
#include "test_fpu.h"

namespace {

enum class Mode { lines, csv, explain, check };

angles::stream::BatchOptions optionsFor(Mode mode, std::size_t jobs) {
  angles::stream::BatchOptions options;
  options.csv = mode == Mode::csv;
  options.explain = mode == Mode::explain;
  options.check = mode == Mode::check;
  options.jobs = jobs;
  // The smallest chunks, so that an input of a few kilobytes spans several.
  options.chunkSize = angles::stream::kMinChunkSize;
  return options;
}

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

void runStream(std::string_view input, Mode mode, std::size_t block, std::size_t jobs, Run& run) {
  angles::FloatingPointScope fpu;  // gives libFuzzer its own control word back
  angles::stream::BatchStream stream(optionsFor(mode, jobs), run.output, run.messages);
  stream.beginInput("fuzz");
  for (std::size_t at = 0; at < input.size(); at += block) {
    const std::string_view part = input.substr(at, block);
    if (!stream.feed(part.data(), part.size())) std::abort();
  }
  stream.endInput();
  run.status = stream.finish();
}

void runAtOffsets(std::string_view input, Mode mode, std::size_t jobs, Run& run) {
  angles::FloatingPointScope fpu;
  angles::stream::BatchStream stream(optionsFor(mode, jobs), run.output, run.messages);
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

// The output cut at its LFs (every line of every mode ends with one).
std::vector<std::string_view> outputLines(std::string_view output) {
  std::vector<std::string_view> lines;
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    if (end == std::string_view::npos) std::abort();  // an unended last line
    lines.push_back(output.substr(0, end));
    output.remove_prefix(end + 1);
  }
  return lines;
}

bool startsWith(std::string_view s, std::string_view start) {
  return s.substr(0, start.size()) == start;
}

bool endsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// The explanation of each line: its kind's object; a move's names its
// points first and the library's angles last (in the standard library's
// digits), and is the object explainMove gives for it.
void checkExplained(const std::vector<reference::Line>& lines, bool header,
                    std::string_view output) {
  const std::vector<std::string_view> objects = outputLines(output);
  if (objects.size() != lines.size()) std::abort();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view object = objects[i];
    if (i == 0 && header) {
      if (object != "{\"kind\":\"header\"}") std::abort();
      continue;
    }
    switch (lines[i].kind) {
      case reference::LineKind::blank:
        if (object != "{\"kind\":\"blank\"}") std::abort();
        break;
      case reference::LineKind::rejected:
        if (!startsWith(object, "{\"kind\":\"rejected\",\"reason\":\"") ||
            !endsWith(object, "\"}")) {
          std::abort();
        }
        break;
      case reference::LineKind::move: {
        const auto& c = lines[i].coordinates;
        const auto n = [](std::int32_t v) { return std::to_string(v); };
        const angles::Point start{c[0], c[1], c[2]}, end{c[3], c[4], c[5]};
        angles::Angles a{};
        {
          angles::FloatingPointScope fpu;
          a = angles::computeAngles(start, end);
        }
        if (!startsWith(object, "{\"kind\":\"move\",\"start\":[" + n(c[0]) + "," + n(c[1]) + "," +
                                    n(c[2]) + "],\"end\":[" + n(c[3]) + "," + n(c[4]) + "," +
                                    n(c[5]) + "],") ||
            !endsWith(object, ",\"uX\":" + n(a.uX) + ",\"uY\":" + n(a.uY) + "}")) {
          std::abort();
        }
        // appendExplanationJson ends the object with its LF.
        char text[angles::app::kExplanationJsonRoom];
        const char* textEnd =
            angles::app::appendExplanationJson(angles::explainMove(start, end), text);
        if (std::string(object) + "\n" !=
            std::string_view(text, static_cast<std::size_t>(textEnd - text))) {
          std::abort();
        }
        break;
      }
    }
  }
}

// The closing count of a check: the last message.
struct CheckCount {
  std::uint64_t checked, differing, unread;
};

CheckCount checkCount(const std::string& messages) {
  const std::size_t last = messages.rfind('\n', messages.size() < 2 ? 0 : messages.size() - 2);
  const std::string line = messages.substr(last == std::string::npos ? 0 : last + 1);
  CheckCount count{};
  char end = 0;
  if (std::sscanf(line.c_str(),
                  "angles-batch: lines checked: %" SCNu64 ", differing: %" SCNu64
                  ", not read: %" SCNu64 "%c",
                  &count.checked, &count.differing, &count.unread, &end) != 4 ||
      end != '\n' ||
      line != "angles-batch: lines checked: " + std::to_string(count.checked) +
                  ", differing: " + std::to_string(count.differing) +
                  ", not read: " + std::to_string(count.unread) + "\n") {
    std::abort();
  }
  return count;
}

// A check of any bytes: a report line per differing line, each naming a
// line of the input, in order; as many messages as lines not read (at most
// the shown ones, then their count), then the closing count; the status
// that count gives.
void checkChecked(std::size_t inputLines, const Run& run) {
  const CheckCount count = checkCount(run.messages.bytes);
  if (count.checked + count.unread > inputLines) std::abort();
  const std::vector<std::string_view> reports = outputLines(run.output.bytes);
  if (reports.size() != count.differing) std::abort();
  std::uint64_t previous = 0;
  for (const std::string_view report : reports) {
    if (!startsWith(report, "fuzz:")) std::abort();
    std::uint64_t line = 0;
    std::size_t at = 5;
    for (; at < report.size() && report[at] >= '0' && report[at] <= '9'; ++at) {
      line = line * 10 + static_cast<std::uint64_t>(report[at] - '0');
    }
    if (line <= previous || line > inputLines || !startsWith(report.substr(at), ": uX=") ||
        report.find(" expected uX=") == std::string_view::npos) {
      std::abort();
    }
    previous = line;
  }
  const std::uint64_t shown = count.unread <= angles::stream::kShownMessages
                                  ? count.unread
                                  : angles::stream::kShownMessages + 1;
  if (run.messages.writes != shown + 1) std::abort();
  const int status = count.differing > 0 ? angles::stream::kCheckSomeDiffer
                     : count.unread > 0  ? angles::stream::kCheckSomeUnread
                                         : angles::stream::kCheckAllAgree;
  if (run.status != status) std::abort();
}

// The conversion's own output, checked (fed in the same blocks, on one job
// and on two): every move line checked, and nothing else to say.
void checkOwnOutput(const std::string& output, std::size_t block, std::size_t moves) {
  const std::string agree =
      "angles-batch: lines checked: " + std::to_string(moves) + ", differing: 0, not read: 0\n";
  for (const std::size_t jobs : {std::size_t{1}, std::size_t{2}}) {
    Run check;
    runStream(output, Mode::check, block, jobs, check);
    if (!check.output.bytes.empty() || check.messages.bytes != agree) std::abort();
    if (check.status != angles::stream::kCheckAllAgree) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto mode = static_cast<Mode>(data[0] & 3);
  const bool csv = mode == Mode::csv;
  const std::size_t block = 1 + (data[0] >> 2);
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  std::vector<reference::Line> lines;
  std::string expected = csv ? "x1,y1,z1,x2,y2,z2,uX,uY\n" : "";
  std::size_t rejected = 0;
  std::size_t moves = 0;
  bool header = false;
  {
    angles::FloatingPointScope fpu;
    for (const std::string& line : reference::linesOf(input)) {
      const reference::Line want = reference::readLine(line);
      lines.push_back(want);
      checkReadMove(line, want);
      // The first line may be a CSV header: no fault, and with CSV the
      // output's own header stands for it.
      if (lines.size() == 1 && reference::isCsvHeader(line)) {
        header = true;
        if (!csv) expected += "\r\n";
        continue;
      }
      if (want.kind == reference::LineKind::rejected) ++rejected;
      angles::Angles a{};
      if (want.kind == reference::LineKind::move) {
        ++moves;
        const auto& c = want.coordinates;
        a = angles::computeAngles({c[0], c[1], c[2]}, {c[3], c[4], c[5]});
      }
      expected += expectedLine(want, csv, a);
    }
  }
  // One job, then three threads, then read at offsets on two: the same
  // bytes on both streams, and the same status.
  Run one;
  runStream(input, mode, block, 1, one);
  Run three;
  runStream(input, mode, block, 3, three);
  Run atOffsets;
  runAtOffsets(input, mode, 2, atOffsets);
  if (three.output.bytes != one.output.bytes || atOffsets.output.bytes != one.output.bytes) {
    std::abort();
  }
  if (three.messages.bytes != one.messages.bytes) std::abort();
  if (atOffsets.messages.bytes != one.messages.bytes) std::abort();
  if (three.status != one.status || atOffsets.status != one.status) std::abort();
  if (mode == Mode::check) {
    checkChecked(lines.size(), one);
    return 0;
  }
  if (mode == Mode::explain) {
    checkExplained(lines, header, one.output.bytes);
  } else {
    if (one.output.bytes != expected) std::abort();
    checkOwnOutput(one.output.bytes, block, moves);
  }
  const std::size_t shown =
      rejected <= angles::stream::kShownMessages ? rejected : angles::stream::kShownMessages + 1;
  if (one.messages.writes != shown) std::abort();
  if (one.status != (rejected > 0 ? 1 : 0)) std::abort();
  return 0;
}
