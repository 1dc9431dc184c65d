// angles-batch --check in-process: inputs that carry angles in every form
// the programs write them (result lines ended by LF or CR LF, after a log
// prefix or not, CSV rows with and without their header), with wrong angles
// planted at lines chosen by the test and lines that cannot be read among
// them. The report, the messages, the closing count and the status are
// built from the planted lines alone; the inputs are fed in pieces of every
// size, read at offsets as files are, and on several jobs, with the same
// bytes every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "angles/app/csv_row.h"
#include "angles/app/result_line.h"
#include "angles/direction_angles.h"
#include "angles/stream/batch_stream.h"
#include "collecting_output.h"
#include "stream_runs.h"
#include "test_fpu.h"

namespace angles::stream {

// The stream is built of the front end's pieces, which the cases use too.
using namespace angles::app;

namespace {

std::string summary(std::uint64_t checked, std::uint64_t differing, std::uint64_t unread) {
  return "angles-batch: lines checked: " + std::to_string(checked) +
         ", differing: " + std::to_string(differing) + ", not read: " + std::to_string(unread) +
         "\n";
}

std::string report(const std::string& name, std::uint64_t line, Angles given, Angles right) {
  return name + ":" + std::to_string(line) + ": uX=" + std::to_string(given.uX) +
         " uY=" + std::to_string(given.uY) + " expected uX=" + std::to_string(right.uX) +
         " uY=" + std::to_string(right.uY) + "\n";
}

const char* const kUnreadReason = "neither a result line nor a CSV row of angles-batch";

// Lines that look like the programs' but are not: every number must be
// spelled as the programs spell it, the whole form must be there, and
// nothing may follow it.
const char* const kUnreadable[] = {
    "hello",
    "[0,0,0] => [3,4,0]: uX=45",
    "[0,0,0] => [3,4,0]: uX=45 uY=90 ",
    "[0,0,0] => [3,4,0]: uX=45 uY=90 trailing",
    "[0,0,0] => [3,4,0]: uX=45 uY=90]",
    "[0,0,0] => [3,4,0]: uX=45  uY=90",
    "[012,0,0] => [3,4,0]: uX=45 uY=90",
    "[0,0,0] => [3,4,0]: uX=45 uY=-0",
    "[+1,0,0] => [3,4,0]: uX=45 uY=90",
    "[0,0,0] => [3,4,0]: uX=45 uY=2147483648",
    "[0,0,0] => [3,4,0]: uX=45 uY=99999999999999999999",
    "[0,0] => [3,4,0]: uX=45 uY=90",
    "[0,0,0] => [3,4,0] uX=45 uY=90",
    "0,0,0,3,4,0,45",
    "0,0,0,3,4,0,45,90,",
    "0,0,0,3,4,0,45,9x",
    " 0,0,0,3,4,0,45,90",
    "0 0 0 3 4 0",
    "x1,y1,z1,x2,y2,z2,uX",
    ",,,,,,",
};

// Lines that carry no angles and are no fault: what angles-batch writes for
// a blank or rejected line, and the CSV header.
const char* const kCarryNothing[] = {"", " \t ", ",,,,,,,", "x1,y1,z1,x2,y2,z2,uX,uY"};

// What the test planted, line by line, and so what the check must say.
struct Expected {
  std::string report;
  std::string messages;
  std::uint64_t checked = 0;
  std::uint64_t differing = 0;
  std::uint64_t unread = 0;
};

class PlantedInput {
 public:
  explicit PlantedInput(std::uint32_t seed) : random_(seed) {}

  // `lines` lines of the input called `name`, appended to `expected`. With
  // `csvOnly` it is as angles-batch --csv writes them (a header first when
  // `header`); else result lines, with prefixes and both line ends.
  std::string make(const std::string& name, int lines, bool csvOnly, bool header,
                   Expected& expected) {
    std::string input;
    int line = 0;
    if (header) {
      input += kCsvHeader;
      ++line;
    }
    for (int i = 0; i < lines; ++i) {
      ++line;
      const int kind = percent();
      std::string text;
      if (kind < 4) {
        text = kUnreadable[pick(std::size(kUnreadable))];
        ++expected.unread;
        if (expected.unread <= kShownMessages) {
          expected.messages += batchMessage(name + ":" + std::to_string(line), kUnreadReason);
        }
      } else if (kind < 10) {
        text = kCarryNothing[pick(std::size(kCarryNothing))];
      } else {
        const Point start = point();
        const Point end = percent() < 70 ? near(start) : point();
        const Angles right = computeAngles(start, end);
        Angles given = right;
        if (percent() < 15) {
          given = planted(right);
          ++expected.differing;
          expected.report += report(name, static_cast<std::uint64_t>(line), given, right);
        }
        ++expected.checked;
        if (csvOnly || percent() < 20) {
          const CsvRow row = formatCsvRow(start, end, given);
          text.assign(row.bytes, row.size - 1);  // without its LF
        } else {
          const ResultLine result = formatResultLine(start, end, given.uX, given.uY);
          text.assign(result.bytes, result.size - 2);  // without its CR LF
          if (percent() < 30) text = prefix() + text;
        }
      }
      input += text;
      const bool last = i + 1 == lines;
      if (!last || percent() < 50) input += percent() < 50 ? "\r\n" : "\n";
    }
    return input;
  }

 private:
  int percent() { return std::uniform_int_distribution<int>(0, 99)(random_); }
  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  std::int32_t any() {
    return static_cast<std::int32_t>(std::uniform_int_distribution<std::uint32_t>()(random_));
  }
  // Any 32-bit point, one in the small domain's coordinate range, or the
  // ends of the range.
  Point point() {
    const int kind = percent();
    if (kind < 10) return {INT32_MIN, INT32_MAX, 0};
    if (kind < 50) {
      std::uniform_int_distribution<std::int32_t> small(-8388608, 8388607);
      return {small(random_), small(random_), small(random_)};
    }
    return {any(), any(), any()};
  }
  // A short move from `start` (wrapping at the ends of the range).
  Point near(Point start) {
    std::uniform_int_distribution<int> d(-200, 200);
    const auto moved = [&](std::int32_t v) {
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) +
                                       static_cast<std::uint32_t>(d(random_)));
    };
    return {moved(start.x), moved(start.y), moved(start.z)};
  }
  // Angles that are not `right`: a degree off, swapped, far off, or out of
  // any angle's range.
  Angles planted(Angles right) {
    for (;;) {
      Angles wrong = right;
      switch (pick(5)) {
        case 0:
          wrong.uX = right.uX + 1;
          break;
        case 1:
          wrong.uY = right.uY - 1;
          break;
        case 2:
          wrong = {right.uY, right.uX};
          break;
        case 3:
          wrong = {static_cast<std::int32_t>(pick(361)), static_cast<std::int32_t>(pick(361))};
          break;
        default:
          wrong.uY = percent() < 50 ? INT32_MIN : INT32_MAX;
          break;
      }
      if (wrong.uX != right.uX || wrong.uY != right.uY) return wrong;
    }
  }
  // Text before a result line, as a log writes it: brackets and arrows in
  // it too.
  std::string prefix() {
    static const char* const kPrefixes[] = {
        "2026-12-25T18:00:00Z angles: ",
        "[info] ",
        "[1,2,3] => [4,5,6]: ",
        "x",
        "\t",
        "\xC3\xA9 [",
        "] => [ ",
    };
    return kPrefixes[pick(std::size(kPrefixes))];
  }

  std::mt19937 random_;
};

// One check stream fed by hand, its two outputs collected.
struct CheckStream {
  explicit CheckStream(BatchOptions options = {}) : stream(checking(options), output, messages) {}
  static BatchOptions checking(BatchOptions options) {
    options.check = true;
    return options;
  }
  FloatingPointScope fpu;
  CollectingOutput output;
  CollectingOutput messages;
  BatchStream stream;
};

// The inputs through one check stream: fed in turn in blocks of random
// sizes, or read at offsets.
StreamRun check(const std::vector<std::pair<std::string, std::string>>& inputs, std::size_t jobs,
                bool atOffsets, std::uint32_t seed, std::size_t chunkSize = kMinChunkSize) {
  BatchOptions options;
  options.check = true;
  options.jobs = jobs;
  options.chunkSize = chunkSize;
  return runStream(options, inputs, atOffsets, seed, 9000);
}

TEST(BatchCheck, PlantedLinesInEveryFormInPiecesAndOnSeveralJobs) {
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    PlantedInput planted(seed);
    Expected expected;
    std::vector<std::pair<std::string, std::string>> inputs;
    // Result lines; CSV with its header; CSV without it; and a short one.
    inputs.emplace_back("lines.txt", planted.make("lines.txt", 6000, false, false, expected));
    inputs.emplace_back("rows.csv", planted.make("rows.csv", 5000, true, true, expected));
    inputs.emplace_back("-", planted.make("-", 3000, true, false, expected));
    inputs.emplace_back("short", planted.make("short", 3, false, false, expected));
    ASSERT_GT(expected.differing, 0u);
    ASSERT_GT(expected.unread, kShownMessages);  // the closing count of messages is seen too
    std::string wantedMessages = expected.messages;
    wantedMessages += "angles-batch: " + std::to_string(expected.unread - kShownMessages) +
                      " more lines not read, not shown (" + std::to_string(expected.unread) +
                      " not read in all)\n";
    wantedMessages += summary(expected.checked, expected.differing, expected.unread);
    for (const bool atOffsets : {false, true}) {
      for (const std::size_t jobs :
           {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{8}}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", jobs " + std::to_string(jobs) +
                     (atOffsets ? ", at offsets" : ", in turn"));
        const StreamRun run =
            check(inputs, jobs, atOffsets, seed * 100 + static_cast<std::uint32_t>(jobs));
        ASSERT_TRUE(run.output == expected.report) << "the report differs";
        EXPECT_EQ(run.messages, wantedMessages);
        EXPECT_EQ(run.status, kCheckSomeDiffer);
      }
    }
  }
}

// One line at a time through every piece size: a line is read whole
// wherever its bytes are cut.
TEST(BatchCheck, EveryCutOfALine) {
  const std::string input =
      "log: [0,0,0] => [3,4,0]: uX=45 uY=91\r\n"
      "0,0,0,3,4,0,44,90\n"
      "[1,2,3] => [1,2,3]: uX=0 uY=0";
  const std::string wanted =
      "in:1: uX=45 uY=91 expected uX=45 uY=90\n"
      "in:2: uX=44 uY=90 expected uX=45 uY=90\n";
  for (std::size_t cut = 1; cut < input.size(); ++cut) {
    CheckStream run;
    BatchStream& stream = run.stream;
    stream.beginInput("in");
    ASSERT_TRUE(stream.feed(input.data(), cut));
    ASSERT_TRUE(stream.feed(input.data() + cut, input.size() - cut));
    stream.endInput();
    EXPECT_EQ(stream.finish(), kCheckSomeDiffer);
    EXPECT_EQ(run.output.bytes, wanted) << "cut at " << cut;
    EXPECT_EQ(run.messages.bytes, summary(3, 2, 0)) << "cut at " << cut;
  }
}

TEST(BatchCheck, WhatEachLineIsAndTheStatus) {
  const Angles a345{45, 90};
  struct Row {
    const char* input;
    std::string output;
    std::string messages;
    int status;
  };
  const Row rows[] = {
      // all agree: result lines as the programs write them, a CSV output
      {"[0,0,0] => [3,4,0]: uX=45 uY=90\r\n[1,2,3] => [-1,2,7]: uX=0 uY=334\r\n", "",
       summary(2, 0, 0), kCheckAllAgree},
      {"x1,y1,z1,x2,y2,z2,uX,uY\n0,0,0,3,4,0,45,90\n,,,,,,,\n10,-3,7,7,1,4,36,225\n", "",
       summary(2, 0, 0), kCheckAllAgree},
      // a file of moves' header, first: neither checked nor unread; elsewhere
      // it is no line of the programs'
      {"x1,y1,z1,x2,y2,z2\r\n0,0,0,3,4,0,45,90\n", "", summary(1, 0, 0), kCheckAllAgree},
      {"\xEF\xBB\xBFx1,y1,z1,x2,y2,z2", "", summary(0, 0, 0), kCheckAllAgree},
      {"0,0,0,3,4,0,45,90\nx1,y1,z1,x2,y2,z2\n", "",
       batchMessage("in:2", kUnreadReason) + summary(1, 0, 1), kCheckSomeUnread},
      // the output of a run with rejected lines: empty lines carry nothing
      {"\r\n[0,0,0] => [3,4,0]: uX=45 uY=90\r\n\r\n", "", summary(1, 0, 0), kCheckAllAgree},
      {"", "", summary(0, 0, 0), kCheckAllAgree},
      // beyond the domain and at the ends of the 32-bit range
      {"[-2147483648,0,0] => [-2147483648,0,0]: uX=0 uY=0\n", "", summary(1, 0, 0), kCheckAllAgree},
      // a byte-order mark, then a line
      {"\xEF\xBB\xBF[0,0,0] => [3,4,0]: uX=45 uY=90\n", "", summary(1, 0, 0), kCheckAllAgree},
      // some differ; the prefix may hold what a result line holds
      {"[a] [0,0,0] => [3,4,0]: uX=45 uY=90 [0,0,0] => [3,4,0]: uX=45 uY=91\n",
       report("in", 1, {45, 91}, a345), summary(1, 1, 0), kCheckSomeDiffer},
      {"0,0,0,3,4,0,90,45\n", report("in", 1, {90, 45}, a345), summary(1, 1, 0), kCheckSomeDiffer},
      // none differs, some not read
      {"[0,0,0] => [3,4,0]: uX=45 uY=90\nnot a line\n", "",
       batchMessage("in:2", kUnreadReason) + summary(1, 0, 1), kCheckSomeUnread},
      {"[0,0,0] => [3,4,0]: uX=45 uY=90\r\r\n", "",
       batchMessage("in:1", kUnreadReason) + summary(0, 0, 1), kCheckSomeUnread},
      // both: the differing lines decide
      {"junk\n0,0,0,3,4,0,45,91\n", report("in", 2, {45, 91}, a345),
       batchMessage("in:1", kUnreadReason) + summary(1, 1, 1), kCheckSomeDiffer},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    const StreamRun run = check({{"in", row.input}}, 1, false, 1);
    EXPECT_EQ(run.output, row.output);
    EXPECT_EQ(run.messages, row.messages);
    EXPECT_EQ(run.status, row.status);
  }
  for (const char* line : kUnreadable) {
    SCOPED_TRACE(line);
    const StreamRun run = check({{"in", std::string(line) + "\n"}}, 1, false, 1);
    EXPECT_EQ(run.messages, batchMessage("in:1", kUnreadReason) + summary(0, 0, 1));
    EXPECT_EQ(run.status, kCheckSomeUnread);
  }
  for (const char* line : kCarryNothing) {
    SCOPED_TRACE(line);
    const StreamRun run = check({{"in", std::string(line) + "\r\n"}}, 1, false, 1);
    EXPECT_EQ(run.messages, summary(0, 0, 0));
    EXPECT_EQ(run.status, kCheckAllAgree);
  }
}

// A name with control bytes in the report: each of them as '?', so that
// each report line is one line, as the messages' names are.
TEST(BatchCheck, NamesInReportsHoldNoControlByte) {
  const StreamRun run = check({{"a\nb\x1B[1m\r", "0,0,0,3,4,0,45,91\nbad\n"}}, 1, false, 1);
  EXPECT_EQ(run.output, report("a?b?[1m?", 1, {45, 91}, {45, 90}));
  EXPECT_EQ(run.messages, batchMessage("a?b?[1m?:2", kUnreadReason) + summary(1, 1, 1));
}

// A line longer than any the programs write is one line not read, in the
// memory of a short one, and the lines after it are checked.
TEST(BatchCheck, AnOverlongLine) {
  const std::string input = std::string(200000, '[') + "\n0,0,0,3,4,0,45,91\n";
  for (const bool atOffsets : {false, true}) {
    const StreamRun run = check({{"in", input}}, 2, atOffsets, 5);
    EXPECT_EQ(run.output, report("in", 2, {45, 91}, {45, 90}));
    EXPECT_EQ(run.messages,
              batchMessage("in:1", "the line is longer than 4096 bytes") + summary(1, 1, 1));
    EXPECT_EQ(run.status, kCheckSomeDiffer);
  }
}

// An input that fails: status 2 whatever the lines say, and the count still
// closes the run.
TEST(BatchCheck, AnInputThatFails) {
  CheckStream run;
  BatchStream& stream = run.stream;
  stream.beginInput("a");
  const std::string lines = "0,0,0,3,4,0,45,91\n0,0,0,3,4,0,4";
  ASSERT_TRUE(stream.feed(lines.data(), lines.size()));
  stream.inputFailed("a", "cannot read: Input/output error");
  EXPECT_EQ(stream.finish(), kBatchTrouble);
  EXPECT_EQ(run.output.bytes, report("a", 1, {45, 91}, {45, 90}));
  EXPECT_EQ(run.messages.bytes,
            batchMessage("a", "cannot read: Input/output error") + summary(1, 1, 0));
}

// An interrupted check ends as the signal would end it: without its
// closing count, and every report line it wrote whole.
TEST(BatchCheck, AnInterruptedCheckEndsWithoutItsCount) {
  std::atomic<bool> interrupted{false};
  BatchOptions options;
  options.chunkSize = kMinChunkSize;
  options.interrupted = &interrupted;
  CheckStream run(options);
  BatchStream& stream = run.stream;
  const CollectingOutput& output = run.output;
  stream.beginInput("in");
  std::string lines;
  for (int i = 0; i < 2000; ++i) lines += "0,0,0,3,4,0,45,91\n";
  ASSERT_TRUE(stream.feed(lines.data(), lines.size()));
  interrupted = true;
  EXPECT_FALSE(stream.feed(lines.data(), lines.size()));
  stream.finish();
  EXPECT_EQ(run.messages.bytes, "");
  const std::string reportLine = report("in", 1, {45, 91}, {45, 90});
  ASSERT_FALSE(output.bytes.empty());
  EXPECT_EQ(output.bytes.back(), '\n');
  EXPECT_EQ(output.bytes.rfind(reportLine, 0), 0u);
}

// Every line differs, which gives the most output per byte of input (a
// report line is some three times its row): the memory stays what the
// chunks hold, however long the input.
TEST(BatchCheck, EveryLineDifferentInBoundedMemory) {
  if (const HeapMeasure heap = heapInUse(); !heap.measured) GTEST_SKIP() << heap.whyNot;
  std::string block;
  for (int i = 0; block.size() < (std::size_t{1} << 20); ++i) {
    block += std::to_string(i % 1000) + ",0,0,3,4,0,0,0\n";
  }
  constexpr std::size_t kJobs = 4;
  BatchOptions options;
  options.jobs = kJobs;
  options.check = true;
  const HeapOverLongRun run = heapOverLongRun(options, block);
  // No growth past the slots' own buffers, which settle to their largest
  // chunk (a few bytes of bookkeeping aside): a report or a list of
  // differences kept from chunk to chunk would take megabytes by now.
  EXPECT_LT(run.after > run.afterWarmUp ? run.after - run.afterWarmUp : 0, std::size_t{64} * 1024);
  // Four slots per job, each a chunk of input and its report, besides the
  // threads themselves.
  EXPECT_LT(run.afterWarmUp - run.before, kJobs * kWorkerHeap);
  EXPECT_EQ(run.status, kCheckSomeDiffer);
}

}  // namespace
// Each field of both forms spelled in turn as the programs write a number
// and as they do not, at the edges of the lengths a line is read at once
// (coordinates of eight bytes and of nine, angles of three digits and of
// four), among enough lines before and after it that it is read where the
// common lines are. Whether a line can be read is decided from its field
// texts alone: each must be the decimal text of a 32-bit value.
TEST(BatchCheck, EachFieldSpelledRightAndWrongAmongCommonLines) {
  const char* const kSpellings[] = {
      "0",         "7",          "-7",          "360",        "99999999", "-9999999", "-99999999",
      "123456789", "2147483647", "-2147483648", "2147483648", "-0",       "00",       "07",
      "-07",       "+7",         "1-2",         "--7",        "-",        "",         "1000",
      "x"};
  const auto valueOf = [](const std::string& text, std::int32_t& value) {
    if (text.empty() || text.size() > 11) return false;
    std::size_t used = 0;
    long long v = 0;
    try {
      v = std::stoll(text, &used);
    } catch (const std::exception&) {
      return false;
    }
    if (used != text.size() || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<std::int32_t>(v);
    return std::to_string(v) == text;
  };
  const std::string common = "[1234567,-2345678,3456789] => [1234500,-2345600,3456700]: uX=";
  const std::string commonLine = [&] {
    const Angles right = computeAngles({1234567, -2345678, 3456789}, {1234500, -2345600, 3456700});
    return common + std::to_string(right.uX) + " uY=" + std::to_string(right.uY) + "\n";
  }();
  std::string input;
  Expected expected;
  std::uint64_t line = 0;
  const auto addCommon = [&](int count) {
    for (int i = 0; i < count; ++i) {
      input += commonLine;
      ++line;
      ++expected.checked;
    }
  };
  const std::int32_t defaults[] = {-5, 17, 2, 300, -40, 9, 45, 90};
  for (const bool csv : {false, true}) {
    for (std::size_t field = 0; field < 8; ++field) {
      for (const char* spelling : kSpellings) {
        addCommon(2);
        std::string texts[8];
        for (std::size_t f = 0; f < 8; ++f) texts[f] = std::to_string(defaults[f]);
        texts[field] = spelling;
        std::string text;
        if (csv) {
          for (std::size_t f = 0; f < 8; ++f) text += (f == 0 ? "" : ",") + texts[f];
        } else {
          text = "[" + texts[0] + "," + texts[1] + "," + texts[2] + "] => [" + texts[3] + "," +
                 texts[4] + "," + texts[5] + "]: uX=" + texts[6] + " uY=" + texts[7];
        }
        input += text + (field % 2 == 0 ? "\n" : "\r\n");
        ++line;
        std::int32_t v[8];
        bool readable = true;
        for (std::size_t f = 0; f < 8; ++f) readable = valueOf(texts[f], v[f]) && readable;
        if (!readable) {
          ++expected.unread;
          if (expected.unread <= kShownMessages) {
            expected.messages += batchMessage("in:" + std::to_string(line), kUnreadReason);
          }
          continue;
        }
        ++expected.checked;
        const Point start{v[0], v[1], v[2]};
        const Point end{v[3], v[4], v[5]};
        const Angles given{v[6], v[7]};
        const Angles right = computeAngles(start, end);
        if (given.uX != right.uX || given.uY != right.uY) {
          ++expected.differing;
          expected.report += report("in", line, given, right);
        }
      }
    }
  }
  addCommon(3);
  ASSERT_GT(expected.unread, kShownMessages);
  std::string wantedMessages = expected.messages;
  wantedMessages += "angles-batch: " + std::to_string(expected.unread - kShownMessages) +
                    " more lines not read, not shown (" + std::to_string(expected.unread) +
                    " not read in all)\n";
  wantedMessages += summary(expected.checked, expected.differing, expected.unread);
  for (const std::size_t jobs : {std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    const StreamRun run = check({{"in", input}}, jobs, jobs == 3, 7);
    ASSERT_TRUE(run.output == expected.report) << "the report differs";
    EXPECT_EQ(run.messages, wantedMessages);
    EXPECT_EQ(run.status, kCheckSomeDiffer);
  }
}

}  // namespace angles::stream
