// The status line of angles-batch: its text, when it is drawn and erased
// (on a clock the test sets), that messages never share a line with it, and
// that a run shows it only where asked or on a terminal for a file, with
// standard output the same bytes either way.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "collecting_output.h"
#include "src/batch/batch_program.h"
#include "src/batch/batch_progress.h"
#include "test_fpu.h"

namespace angles::batch {

// The program is built of the front end's pieces, which the cases use too.
using namespace angles::app;
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

std::uint64_t gNow = 0;
std::uint64_t testClock() { return gNow; }

TEST(BatchProgress, TheText) {
  struct Row {
    const char* name;
    bool sizeKnown;
    std::uint64_t size, done, lines, allBytes, elapsedMs;
    const char* text;
  };
  const Row rows[] = {
      {"moves.txt", true, 200 * kMiB, 100 * kMiB, 5, 100 * kMiB, 1000,
       "angles-batch: moves.txt 50% 100.0/200.0 MiB, 5 lines, 100.0 MiB/s, 0:01 left"},
      // the rate is the run's, over every input so far
      {"b", true, 10 * kMiB, 0, 0, 300 * kMiB, 3000,
       "angles-batch: b 0% 0.0/10.0 MiB, 0 lines, 100.0 MiB/s, 0:00 left"},
      {"big", true, 400 * 1024 * kMiB, 0, 1, kMiB, 10,
       "angles-batch: big 0% 0.0/409600.0 MiB, 1 lines, 100.0 MiB/s, 1:08:16 left"},
      {"-", false, 0, kMiB, 7, kMiB, 1000, "angles-batch: - 1.0 MiB, 7 lines, 1.0 MiB/s"},
      // no rate yet: no time left either
      {"a", true, kMiB, 0, 0, 0, 0, "angles-batch: a 0% 0.0/1.0 MiB, 0 lines, -- MiB/s"},
      {"a", true, kMiB, kMiB / 2, 3, kMiB / 2, 0,
       "angles-batch: a 50% 0.5/1.0 MiB, 3 lines, -- MiB/s"},
      // an empty file is all done; a file that grew is read to its size
      {"e", true, 0, 0, 0, 0, 5, "angles-batch: e 100% 0.0/0.0 MiB, 0 lines, -- MiB/s"},
      {"g", true, kMiB, 2 * kMiB, 9, 2 * kMiB, 1000,
       "angles-batch: g 100% 1.0/1.0 MiB, 9 lines, 2.0 MiB/s, 0:00 left"},
      // a long name by its end; bytes a terminal would obey as '?'
      {"/a/very/long/directory/name/moves.txt", false, 0, 0, 0, 0, 0,
       "angles-batch: ...ectory/name/moves.txt 0.0 MiB, 0 lines, -- MiB/s"},
      {"a\rb\x1b[2Jc\x7f", false, 0, 0, 0, 0, 0,
       "angles-batch: a?b?[2Jc? 0.0 MiB, 0 lines, -- MiB/s"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(BatchProgress::statusText(row.name, row.sizeKnown, row.size, row.done, row.lines,
                                        row.allBytes, row.elapsedMs),
              row.text);
  }
}

// Drawn at the first chunk, then at most every kProgressIntervalMs; erased
// before a message and at the end.
TEST(BatchProgress, DrawnErasedAndOutOfTheWayOfMessages) {
  gNow = 1000;
  CollectingOutput terminal;
  BatchProgress progress(terminal, false, &testClock);
  progress.beginInput("f", true, 4 * kMiB);
  progress.chunkWritten(kMiB, 10);
  const std::string first = "angles-batch: f 25% 1.0/4.0 MiB, 10 lines, -- MiB/s";
  EXPECT_EQ(terminal.bytes, "\r" + first);
  terminal.bytes.clear();
  gNow += kProgressIntervalMs - 1;
  progress.chunkWritten(kMiB, 10);
  EXPECT_EQ(terminal.bytes, "");  // too soon
  gNow += 1;
  progress.chunkWritten(kMiB, 10);
  // 3 MiB in 250 ms: 12 MiB/s, the last MiB in a twelfth of a second.
  const std::string second = "angles-batch: f 75% 3.0/4.0 MiB, 30 lines, 12.0 MiB/s, 0:00 left";
  EXPECT_EQ(terminal.bytes, "\r" + second);
  terminal.bytes.clear();
  // A message: the line is erased first, the message stands alone.
  const std::string text = "angles-batch: f:9: 7 fields where 6 are expected\n";
  EXPECT_EQ(progress.write(text.data(), text.size()).outcome, WriteOutcome::written);
  EXPECT_EQ(terminal.bytes, "\r" + std::string(second.size(), ' ') + "\r" + text);
  terminal.bytes.clear();
  // A second message finds nothing to erase.
  progress.write(text.data(), text.size());
  EXPECT_EQ(terminal.bytes, text);
  terminal.bytes.clear();
  // A shorter line after a longer one covers it with blanks.
  progress.beginInput("g", true, kMiB);
  gNow += kProgressIntervalMs;
  progress.chunkWritten(kMiB, 1);
  const std::string third = "angles-batch: g 100% 1.0/1.0 MiB, 31 lines, 8.0 MiB/s, 0:00 left";
  EXPECT_EQ(terminal.bytes, "\r" + third);
  terminal.bytes.clear();
  gNow += kProgressIntervalMs;
  progress.beginInput("h", false, 0);
  progress.chunkWritten(0, 0);  // size unknown, not asked for: not drawn
  EXPECT_EQ(terminal.bytes, "");
  progress.finish();
  EXPECT_EQ(terminal.bytes, "\r" + std::string(third.size(), ' ') + "\r");
  terminal.bytes.clear();
  progress.finish();
  EXPECT_EQ(terminal.bytes, "");
}

TEST(BatchProgress, AskedForAlsoForAnInputOfUnknownSize) {
  gNow = 0;
  CollectingOutput terminal;
  BatchProgress progress(terminal, true, &testClock);
  progress.beginInput("-", false, 0);
  gNow = 2000;
  progress.chunkWritten(2 * kMiB, 4);
  EXPECT_EQ(terminal.bytes, "\rangles-batch: - 2.0 MiB, 4 lines, 1.0 MiB/s");
}

// One input in memory, read at offsets as a regular file is, or in turn as
// a pipe is.
class MemoryInputs final : public BatchInputs, public stream::PositionalInput {
 public:
  std::string bytes;
  bool file = true;

  bool openInput(const std::string&, std::string&) override {
    given_ = 0;
    return true;
  }
  ReadResult readInput(char* buffer, std::size_t capacity) override {
    const std::size_t n = bytes.copy(buffer, std::min<std::size_t>(capacity, 5000), given_);
    given_ += n;
    return {n, false, {}};
  }
  stream::PositionalInput* positionalInput(std::uint64_t& start, std::uint64_t& size) override {
    if (!file) return nullptr;
    start = 0;
    size = bytes.size();
    return this;
  }
  bool readAt(std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got,
              std::string&) override {
    got =
        offset >= bytes.size() ? 0 : bytes.copy(buffer, capacity, static_cast<std::size_t>(offset));
    return true;
  }
  void closeInput() override {}

 private:
  std::size_t given_ = 0;
};

struct Outputs {
  std::string out;
  std::string err;
  int status;
};

// Whether a status line stands on the terminal after these bytes of
// standard error: after the last LF, the last stretch after a CR holds more
// than blanks.
bool statusStands(const std::string& err) {
  const std::size_t lineStart = err.rfind('\n');
  const std::string last = err.substr(lineStart == std::string::npos ? 0 : lineStart + 1);
  const std::size_t cr = last.rfind('\r');
  if (cr == std::string::npos) return false;
  return last.find_first_not_of(' ', cr + 1) != std::string::npos;
}

// Both outputs, as one terminal would show them: standard output written
// while a status line stands counts as a break into it.
struct Interleaved final : public ByteOutput {
  CollectingOutput bytes;
  const CollectingOutput* messages = nullptr;  // for standard output: the other one
  std::size_t breaks = 0;
  WriteResult write(const char* data, std::size_t size) override {
    if (messages != nullptr && statusStands(messages->bytes)) ++breaks;
    return bytes.write(data, size);
  }
};

Outputs run(MemoryInputs& inputs, const std::vector<std::string>& arguments, Terminals terminals,
            std::size_t* breaks = nullptr) {
  FloatingPointScope fpu;
  Interleaved out;
  Interleaved err;
  out.messages = &err.bytes;
  const int status = runBatchProgram(arguments, "1", 2, inputs, out, err, nullptr, terminals);
  if (breaks != nullptr) *breaks = out.breaks;
  return {out.bytes.bytes, err.bytes.bytes, status};
}

// Only the status line's own bytes: CR, then "angles-batch: NAME " and no LF
// before the next CR; what is left is what the run writes without it.
std::string withoutStatusLines(const std::string& err, std::size_t& lines) {
  std::string left;
  lines = 0;
  for (std::size_t at = 0; at < err.size();) {
    if (err[at] != '\r') {
      left += err[at++];
      continue;
    }
    const std::size_t next = err.find('\r', at + 1);
    const std::string drawn = err.substr(at + 1, next == std::string::npos ? next : next - at - 1);
    EXPECT_EQ(drawn.find('\n'), std::string::npos) << "a status line holds a line end";
    if (drawn.find_first_not_of(' ') != std::string::npos) ++lines;
    at = next == std::string::npos ? err.size() : next;
    // An erasing run of blanks ends at a CR of its own.
    if (next != std::string::npos && drawn.find_first_not_of(' ') == std::string::npos) ++at;
  }
  return left;
}

TEST(BatchProgress, ShownOnATerminalForAFileOrWhenAskedAndNothingElseChanges) {
  MemoryInputs inputs;
  for (int i = 0; i < 30000; ++i) inputs.bytes += i % 5000 == 7 ? "1 2 3\n" : "0 0 0 3 4 0\n";
  const std::vector<std::string> args = {"f"};
  const Outputs plain = run(inputs, args, {});
  ASSERT_EQ(plain.status, 1);
  EXPECT_EQ(plain.err.find('\r'), std::string::npos);

  struct Row {
    std::vector<std::string> arguments;
    bool file;
    Terminals terminals;
    bool shown;
  };
  const Terminals none{false, false};
  const Terminals messages{false, true};
  const Terminals both{true, true};
  const Row rows[] = {
      {{"f"}, true, messages, true},
      {{"f"}, true, none, false},
      {{"f"}, false, messages, false},  // a pipe: its size is not known
      {{"f"}, true, both, false},       // it would break into the result lines
      {{"f"}, true, {true, false}, false},
      {{"--progress", "f"}, false, none, true},
      {{"--progress", "f"}, true, none, true},
      {{"--progress", "f"}, true, both, true},
      {{"--no-progress", "f"}, true, messages, false},
      {{"--progress", "--no-progress", "f"}, true, messages, false},  // the last one decides
      {{"--no-progress", "--progress", "f"}, true, none, true},
      {{"--jobs", "3", "f"}, true, messages, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments) + (row.file ? " file" : " pipe") +
                 (row.terminals.standardOutput ? " output terminal" : "") +
                 (row.terminals.standardError ? " error terminal" : ""));
    inputs.file = row.file;
    std::size_t breaks = 0;
    const Outputs got = run(inputs, row.arguments, row.terminals, &breaks);
    // On one terminal, the line is erased before every block of output.
    if (row.terminals.standardOutput) {
      EXPECT_EQ(breaks, 0u);
    }
    EXPECT_EQ(got.status, plain.status);
    EXPECT_TRUE(got.out == plain.out) << "standard output differs";
    std::size_t drawn = 0;
    EXPECT_EQ(withoutStatusLines(got.err, drawn), plain.err);
    if (!row.shown) {
      EXPECT_EQ(got.err, plain.err);
      continue;
    }
    EXPECT_GE(drawn, 1u);
    // Drawn at the first chunk; every message on a line of its own; erased
    // at the end.
    const std::size_t first = got.err.find("\rangles-batch: f ");
    ASSERT_NE(first, std::string::npos);
    EXPECT_TRUE(first == 0 || got.err[first - 1] == '\n');
    const std::string last = got.err.substr(got.err.rfind('\n') + 1);
    if (!last.empty()) {
      // the last line on the terminal: a status line and its erasure
      ASSERT_GE(last.size(), 3u);
      EXPECT_EQ(last.back(), '\r');
      const std::size_t erasure = last.rfind('\r', last.size() - 2);
      EXPECT_EQ(last.find_first_not_of(' ', erasure + 1), last.size() - 1);
    }
    EXPECT_NE(got.err.find(" \rangles-batch: f:10008: 3 fields"), std::string::npos) << got.err;
  }
}

// Standard output and standard error on one terminal (--progress): the line
// is erased before every block of output, so no result line is written
// after it on the same row.
TEST(BatchProgress, OutputOnTheSameTerminalNeverFollowsTheLine) {
  MemoryInputs inputs;
  for (int i = 0; i < 30000; ++i) inputs.bytes += "0 0 0 3 4 0\n";
  const Outputs plain = run(inputs, {"f"}, {});
  for (const bool file : {true, false}) {
    inputs.file = file;
    std::size_t breaks = 0;
    const Outputs got = run(inputs, {"--progress", "--jobs", "2", "f"}, {true, true}, &breaks);
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(got.out == plain.out);
    EXPECT_NE(got.err.find("\rangles-batch: f "), std::string::npos);
    EXPECT_EQ(breaks, 0u);
  }
}

}  // namespace
}  // namespace angles::batch
