// The stream of angles-batch in-process: line ends, marks, long and odd
// lines, messages, CSV, options, inputs that fail, output that fails, and
// random inputs cut into random blocks against a plain reference reading;
// with one job and with several, whose bytes must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "angles/app/result_line.h"
#include "angles/direction_angles.h"
#include "angles/extended_math.h"
#include "angles/stream/batch_chunk.h"
#include "angles/stream/batch_stream.h"
#include "collecting_output.h"
#include "failure_classes.h"
#include "reference_batch.h"
#include "src/batch/batch_program.h"
#include "stream_runs.h"
#include "string_at_offsets.h"
#include "test_fpu.h"

namespace angles::batch {

// The program is built of the front end's pieces, which the cases use too.
using namespace angles::app;

using namespace angles::stream;
namespace {

// Inputs in memory, and the two outputs collected. Every read gives at most
// `chunk` bytes, so lines and marks fall across block boundaries. With
// `positional` the inputs are read at offsets instead, as regular files are.
class MemorySystem final : public BatchInputs, public PositionalInput {
 public:
  std::map<std::string, std::string> inputs;         // "-" is standard input
  std::map<std::string, std::size_t> failReadAfter;  // bytes given before the read fails
  // A read (in turn or at an offset) that reaches past this many bytes runs
  // out of memory: std::bad_alloc, as an allocation there would throw.
  std::size_t memoryRunsOutAt = static_cast<std::size_t>(-1);
  std::size_t chunk = kInputBlockSize;
  bool positional = false;
  CollectingOutput out;  // standard output
  CollectingOutput err;  // standard error
  std::vector<std::string> opened;

  bool openInput(const std::string& name, std::string& reason) override {
    opened.push_back(name);
    const auto found = inputs.find(name);
    if (found == inputs.end()) {
      reason = "No such file or directory";
      return false;
    }
    current_ = found->second;
    const auto limit = failReadAfter.find(name);
    failAt_ = limit == failReadAfter.end() ? static_cast<std::size_t>(-1) : limit->second;
    given_ = 0;
    return true;
  }
  ReadResult readInput(char* buffer, std::size_t capacity) override {
    if (given_ >= failAt_) return {0, true, "Input/output error"};
    std::size_t n = std::min({capacity, chunk, current_.size() - given_, failAt_ - given_});
    if (given_ + n > memoryRunsOutAt) throw std::bad_alloc();
    current_.copy(buffer, n, given_);
    given_ += n;
    return {n, false, {}};
  }
  PositionalInput* positionalInput(std::uint64_t& start, std::uint64_t& size) override {
    if (!positional) return nullptr;
    start = 0;
    size = current_.size();
    return this;
  }
  // Fails for a read that reaches past `failReadAfter` bytes. Only reads
  // the input, so any number of threads may call it at once.
  bool readAt(std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got,
              std::string& reason) override {
    if (offset + capacity > failAt_) {
      reason = "Input/output error";
      return false;
    }
    if (offset + capacity > memoryRunsOutAt) throw std::bad_alloc();
    got = offset >= current_.size()
              ? 0
              : current_.copy(buffer, capacity, static_cast<std::size_t>(offset));
    return true;
  }
  void closeInput() override { current_.clear(); }

 private:
  std::string current_;
  std::size_t given_ = 0;
  std::size_t failAt_ = 0;
};

// One core available, unless the arguments ask for jobs.
int runWith(MemorySystem& system, const std::vector<std::string>& arguments) {
  FloatingPointScope fpu;
  return runBatchProgram(arguments, "9.8.7", 1, system, system.out, system.err);
}

// The arguments with a count of jobs in front.
std::vector<std::string> withJobs(const char* jobs, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"--jobs", jobs});
  return arguments;
}

// One job, and several threads: every fixture gives the same bytes.
const char* const kJobCounts[] = {"1", "3"};

std::string resultLine(Point start, Point end) {
  FloatingPointScope fpu;
  const Angles a = computeAngles(start, end);
  const ResultLine line = formatResultLine(start, end, a.uX, a.uY);
  return {line.bytes, line.size};
}

const std::string kLine345 = "[0,0,0] => [3,4,0]: uX=45 uY=90\r\n";

TEST(BatchStream, LineEndsMarksAndBlankLines) {
  struct Row {
    std::string input;
    std::string output;
    int status;
  };
  const std::string move = "0 0 0 3 4 0";
  const Row rows[] = {
      {"", "", 0},
      {move, kLine345, 0},  // no line end on the last line
      {move + "\n", kLine345, 0},
      {move + "\r\n", kLine345, 0},
      {move + "\r\n" + move, kLine345 + kLine345, 0},
      {"\xEF\xBB\xBF" + move + "\r\n", kLine345, 0},
      {"\xEF\xBB\xBF", "", 0},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" + move, "\r\n", 1},  // only the first is a mark
      {move + "\n\xEF\xBB\xBF" + move, kLine345 + "\r\n", 1},
      {"\xEF\xBB" + move, "\r\n", 1},
      {"\xEF\xBB", "\r\n", 1},
      {"\n\r\n \t\n" + move + "\n\n", "\r\n\r\n\r\n" + kLine345 + "\r\n", 0},
      {move + "\r", "\r\n", 1},  // a CR without its LF is not a line end
      {move + "\r\r\n", "\r\n", 1},
      {"\r", "\r\n", 1},
      {std::string(1, '\0') + "\n" + move, "\r\n" + kLine345, 1},
  };
  for (const Row& row : rows) {
    for (const char* jobs : kJobCounts) {
      for (const std::size_t chunk :
           {std::size_t{1}, std::size_t{2}, std::size_t{5}, kInputBlockSize}) {
        SCOPED_TRACE(testing::PrintToString(row.input) + " in blocks of " + std::to_string(chunk) +
                     ", jobs " + jobs);
        MemorySystem system;
        system.inputs["-"] = row.input;
        system.chunk = chunk;
        EXPECT_EQ(runWith(system, withJobs(jobs, {})), row.status);
        EXPECT_EQ(system.out.bytes, row.output);
        EXPECT_EQ(system.err.bytes.empty(), row.status == 0);
      }
    }
  }
}

TEST(BatchStream, TheLongestLineAndOneByteMore) {
  // 4096 bytes: blanks are part of the line.
  const std::string longest = std::string(4096 - 11, ' ') + "0 0 0 3 4 0";
  const std::string tooLong = " " + longest;
  for (const std::size_t chunk :
       {std::size_t{1}, std::size_t{4095}, std::size_t{4097}, kInputBlockSize}) {
    SCOPED_TRACE(chunk);
    MemorySystem system;
    system.chunk = chunk;
    system.inputs["-"] = longest + "\n" + longest + "\r\n" + tooLong + "\n" + tooLong + "\r\n" +
                         longest + "\r\n" + tooLong;
    EXPECT_EQ(runWith(system, withJobs(kJobCounts[chunk % 2], {})), 1);
    EXPECT_EQ(system.out.bytes, kLine345 + kLine345 + "\r\n\r\n" + kLine345 + "\r\n");
    const std::string reason = "the line is longer than 4096 bytes";
    EXPECT_EQ(system.err.bytes, batchMessage("-:3", reason) + batchMessage("-:4", reason) +
                                    batchMessage("-:6", reason));
  }
}

// A gigabyte without a line end: one rejection, and no memory taken for it.
TEST(BatchStream, AGigabyteLineInConstantMemory) {
  if (const HeapMeasure heap = heapInUse(); !heap.measured) GTEST_SKIP() << heap.whyNot;
  CollectingOutput output;
  CollectingOutput messages;
  const std::vector<char> block(kInputBlockSize, '7');
  FloatingPointScope fpu;
  const auto stream = std::make_unique<BatchStream>(BatchOptions{}, output, messages);
  stream->beginInput("big");
  const std::size_t before = heapInUse().bytes;
  for (std::size_t fed = 0; fed < (std::size_t{1} << 30); fed += block.size()) {
    ASSERT_TRUE(stream->feed(block.data(), block.size()));
  }
  EXPECT_EQ(heapInUse().bytes, before);
  const std::string rest = "\n0 0 0 3 4 0\n";
  stream->feed(rest.data(), rest.size());
  stream->endInput();
  EXPECT_EQ(stream->finish(), 1);
  EXPECT_EQ(output.bytes, "\r\n" + kLine345);
  EXPECT_EQ(messages.bytes, batchMessage("big:1", "the line is longer than 4096 bytes"));
}

// Input of any size on several jobs: once every slot has been used, the
// heap does not grow, and it stays within the bound the slots set.
TEST(BatchStream, ManyChunksOnSeveralJobsInBoundedMemory) {
  if (const HeapMeasure heap = heapInUse(); !heap.measured) GTEST_SKIP() << heap.whyNot;
  std::string block;
  for (int i = 0; block.size() < (std::size_t{1} << 20); ++i) {
    block += i % 50 == 0 ? "\n" : std::to_string(i) + " -7 $10 " + std::to_string(i + 9) + " 0 3\n";
  }
  constexpr std::size_t kJobs = 4;
  BatchOptions options;
  options.jobs = kJobs;
  options.csv = true;
  const HeapOverLongRun run = heapOverLongRun(options, block);
  EXPECT_EQ(run.after, run.afterWarmUp);
  // Four slots per job: a chunk of input, and its output (here a little
  // over twice the input), besides the threads themselves.
  EXPECT_LT(run.afterWarmUp - run.before, kJobs * 4 * (kChunkSize + 4 * kChunkSize) + (1u << 20));
  EXPECT_EQ(run.status, 0);
}

TEST(BatchStream, MessagesAfterTheHundredthAreCounted) {
  std::string input;
  std::string output;
  std::string messages;
  for (int line = 1; line <= 150; ++line) {
    input += "0 0 0 3 4 " + std::to_string(line) + ".5\n";
    output += "\r\n";
    if (line <= 100) {
      messages += batchMessage("-:" + std::to_string(line),
                               "field 6 \"" + std::to_string(line) + ".5\" is not a coordinate");
    }
  }
  input += "0 0 0 3 4 0\n";
  output += kLine345;
  messages += "angles-batch: 50 more rejected lines not shown (150 rejected in all)\n";
  MemorySystem system;
  system.inputs["-"] = input;
  EXPECT_EQ(runWith(system, {}), 1);
  EXPECT_EQ(system.out.bytes, output);
  EXPECT_EQ(system.err.bytes, messages);

  // Exactly a hundred: no closing line.
  MemorySystem hundred;
  hundred.inputs["-"] = input.substr(0, input.find("101.5"));
  hundred.inputs["-"].resize(hundred.inputs["-"].rfind('\n') + 1);
  EXPECT_EQ(runWith(hundred, {}), 1);
  EXPECT_EQ(hundred.err.bytes, messages.substr(0, messages.find("angles-batch: 50 more")));
}

TEST(BatchStream, Csv) {
  struct Row {
    std::string input;
    std::string output;
  };
  const std::string header = "x1,y1,z1,x2,y2,z2,uX,uY\n";
  const Row rows[] = {
      {"", header},
      {"0,0,0,3,4,0\r\n", header + "0,0,0,3,4,0,45,90\n"},
      {"+1 0x2 $3 -1 %10 &7", header + "1,2,3,-1,2,7,0,334\n"},
      {"-2147483648 0 0 $80000000 0 0\n", header + "-2147483648,0,0,-2147483648,0,0,0,0\n"},
      {"x1,y1,z1,x2,y2,z2\n1,2,3,1,2,3\n\n", header + ",,,,,,,\n1,2,3,1,2,3,0,0\n,,,,,,,\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    MemorySystem system;
    system.inputs["-"] = row.input;
    runWith(system, {"--csv"});
    EXPECT_EQ(system.out.bytes, row.output);
  }
}

// The failure the computation raises for a move to x = 13 in
// NumericFailureIsReportedAsAnglesReportsIt.
const FailureClass* gRaised = nullptr;

// The engine's contract, with the failure raised where the unit would raise
// it: inside the loop of computeMany.
ManyResult failingAtThirteen(const Move* moves, std::size_t count, Angles* results) noexcept {
  return detail::computeUntilFailure(count, [&](std::size_t i) {
    if (moves[i].endPoint.x == 13) gRaised->raise(0x401000);
    results[i] = computeAngles(moves[i].startPoint, moves[i].endPoint);
  });
}

TEST(BatchStream, NumericFailureIsReportedAsAnglesReportsIt) {
  for (const FailureClass& failure : kFailureClasses) {
    SCOPED_TRACE(failure.className);
    gRaised = &failure;
    // The failing line in the first chunk, and deep in a later one, behind
    // moves, rejected lines and a mark of the second input.
    std::string earlier;
    std::string earlierOutput;
    for (int line = 0; line < 3000; ++line) {
      earlier += line % 7 == 0 ? "0 0 0 1.5 0 0\n" : "0 0 0 3 4 0\n";
      earlierOutput += line % 7 == 0 ? "\r\n" : kLine345;
    }
    for (const std::string& before : {std::string(), earlier}) {
      for (const std::size_t jobs : {std::size_t{1}, std::size_t{4}}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs) + ", lines before " +
                     std::to_string(before.size() / 12));
        CollectingOutput output;
        CollectingOutput messages;
        FloatingPointScope fpu;
        BatchOptions options;
        options.jobs = jobs;
        options.chunkSize = kMinChunkSize;
        options.engine = failingAtThirteen;
        BatchStream stream(options, output, messages);
        stream.beginInput("first");
        stream.feed(before.data(), before.size());
        stream.endInput();
        stream.beginInput("moves");
        const std::string input =
            "\xEF\xBB\xBF"
            "0 0 0 3 4 0\nbad\n0 0 0 13 0 0\n0 0 0 3 4 0\nbad\n" +
            earlier;
        stream.feed(input.data(), input.size());
        stream.endInput();
        EXPECT_EQ(stream.finish(), 217);
        EXPECT_EQ(output.bytes, (before.empty() ? "" : earlierOutput) + kLine345 + "\r\n" +
                                    "An unhandled exception occurred at $00401000 :\r\n" +
                                    failure.className + " : " + failure.message +
                                    "\r\n"
                                    "  $00401000\r\n"
                                    "\r\n");
        // The first hundred rejected lines are shown, the numeric failure
        // always, and the rest of the rejected lines are counted.
        std::string wanted;
        std::size_t rejected = 0;
        for (int line = 0; !before.empty() && line < 3000; line += 7) {
          if (++rejected <= kShownMessages) {
            wanted += batchMessage("first:" + std::to_string(line + 1),
                                   "field 4 \"1.5\" is not a coordinate");
          }
        }
        if (++rejected <= kShownMessages) {
          wanted += batchMessage("moves:2", "1 field where 6 are expected");
        }
        wanted += batchMessage("moves:3", "numeric failure; its report follows on standard output");
        if (rejected > kShownMessages) {
          wanted += "angles-batch: " + std::to_string(rejected - kShownMessages) +
                    " more rejected lines not shown (" + std::to_string(rejected) +
                    " rejected in all)\n";
        }
        EXPECT_EQ(messages.bytes, wanted);
      }
    }
  }
  gRaised = nullptr;
}

TEST(BatchProgram, Options) {
  struct Row {
    std::vector<std::string> arguments;
    BatchAction action;
    bool csv;
    std::size_t jobs;
    std::vector<std::string> files;
    std::string problem;
  };
  constexpr std::size_t kUnset = kUnsetJobs;
  const Row rows[] = {
      {{}, BatchAction::run, false, kUnset, {}, ""},
      {{"a", "-", "b"}, BatchAction::run, false, kUnset, {"a", "-", "b"}, ""},
      {{"a", "--csv", "b"}, BatchAction::run, true, kUnset, {"a", "b"}, ""},
      {{"--", "--csv", "-x", "-"}, BatchAction::run, false, kUnset, {"--csv", "-x", "-"}, ""},
      {{"--csv", "--", "--"}, BatchAction::run, true, kUnset, {"--"}, ""},
      {{"--help", "a"}, BatchAction::help, false, kUnset, {"a"}, ""},
      {{"--version", "--help"}, BatchAction::version, false, kUnset, {}, ""},
      {{""}, BatchAction::run, false, kUnset, {""}, ""},
      {{"--jobs", "4", "a"}, BatchAction::run, false, 4, {"a"}, ""},
      {{"a", "-j", "0"}, BatchAction::run, false, 0, {"a"}, ""},
      {{"-j16", "--jobs=2"}, BatchAction::run, false, 2, {}, ""},  // the last one counts
      {{"--jobs=256"}, BatchAction::run, false, 256, {}, ""},
      {{"--", "-j", "3"}, BatchAction::run, false, kUnset, {"-j", "3"}, ""},
      {{"--help", "-x"}, BatchAction::usageError, false, kUnset, {}, "unknown option '-x'"},
      {{"a", "--CSV"}, BatchAction::usageError, false, kUnset, {"a"}, "unknown option '--CSV'"},
      {{"--csv=1"}, BatchAction::usageError, false, kUnset, {}, "unknown option '--csv=1'"},
      {{"---"}, BatchAction::usageError, false, kUnset, {}, "unknown option '---'"},
      {{"--jobs"},
       BatchAction::usageError,
       false,
       kUnset,
       {},
       "option '--jobs' needs a number of jobs"},
      {{"-j"}, BatchAction::usageError, false, kUnset, {}, "option '-j' needs a number of jobs"},
      {{"-j", "x"},
       BatchAction::usageError,
       false,
       kUnset,
       {},
       "invalid number of jobs 'x' (0 to 256)"},
      {{"--jobs=257"},
       BatchAction::usageError,
       false,
       kUnset,
       {},
       "invalid number of jobs '257' (0 to 256)"},
      {{"--jobs", "-1"},
       BatchAction::usageError,
       false,
       kUnset,
       {},
       "invalid number of jobs '-1' (0 to 256)"},
      {{"--jobs="},
       BatchAction::usageError,
       false,
       kUnset,
       {},
       "invalid number of jobs '' (0 to 256)"},
      {{"-j", "+2"},
       BatchAction::usageError,
       false,
       kUnset,
       {},
       "invalid number of jobs '+2' (0 to 256)"},
      // Leading zeros are decimal, however many; the bound holds all the same.
      {{"--jobs", "0256"}, BatchAction::run, false, 256, {}, ""},
      {{"-j0003", "a"}, BatchAction::run, false, 3, {"a"}, ""},
      {{"--jobs=000"}, BatchAction::run, false, 0, {}, ""},
      {{"--jobs", "0000000000000000000000000000008"}, BatchAction::run, false, 8, {}, ""},
      {{"--jobs", "00000000000000000000000000000257"},
       BatchAction::usageError,
       false,
       kUnset,
       {},
       "invalid number of jobs '00000000000000000000000000000257' (0 to 256)"},
      {{"-j", "18446744073709551617"},
       BatchAction::usageError,
       false,
       kUnset,
       {},
       "invalid number of jobs '18446744073709551617' (0 to 256)"},
      // -jN takes a count that starts with a digit: -jobs is no count but
      // an unknown option.
      {{"-jobs", "a"}, BatchAction::usageError, false, kUnset, {}, "unknown option '-jobs'"},
      {{"-jx"}, BatchAction::usageError, false, kUnset, {}, "unknown option '-jx'"},
      {{"-j-1"}, BatchAction::usageError, false, kUnset, {}, "unknown option '-j-1'"},
      {{"-j3x"},
       BatchAction::usageError,
       false,
       kUnset,
       {},
       "invalid number of jobs '3x' (0 to 256)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments));
    const BatchCommand got = parseBatchArguments(row.arguments);
    EXPECT_EQ(got.action, row.action);
    if (row.action == BatchAction::usageError) {
      EXPECT_EQ(got.problem, row.problem);
    } else {
      EXPECT_EQ(got.csv, row.csv);
      EXPECT_EQ(got.jobs, row.jobs);
      EXPECT_EQ(got.files, row.files);
    }
  }
}

TEST(BatchProgram, JobsForTheCoresAvailable) {
  struct Row {
    std::size_t requested, cores, jobs;
  };
  const Row rows[] = {
      {kUnsetJobs, 1, 1}, {kUnsetJobs, 4, 4}, {kUnsetJobs, 8, 8}, {kUnsetJobs, 64, 8}, {0, 1, 1},
      {0, 64, 64},        {3, 64, 3},         {5, 1, 5},          {kUnsetJobs, 0, 1},  {0, 0, 1},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(jobsFor(row.requested, row.cores), row.jobs) << row.requested << " on " << row.cores;
  }
}

TEST(BatchProgram, UsageHelpAndVersion) {
  MemorySystem usage;
  usage.inputs["-"] = "0 0 0 3 4 0\n";
  EXPECT_EQ(runWith(usage, {"--csv", "--bogus", "-"}), 2);
  EXPECT_EQ(usage.out.bytes, "");
  EXPECT_TRUE(usage.opened.empty());
  EXPECT_EQ(
      usage.err.bytes,
      "angles-batch: unknown option '--bogus'\n"
      "Usage: angles-batch [--csv | --explain | --check] [--jobs N] [--[no-]progress] [FILE...]\n"
      "Try 'angles-batch --help' for more information.\n");

  MemorySystem help;
  EXPECT_EQ(runWith(help, {"--help"}), 0);
  EXPECT_EQ(help.out.bytes.rfind("Usage: angles-batch [--csv | --explain | --check] [--jobs N] "
                                 "[--[no-]progress] [FILE...]\n",
                                 0),
            0u);
  for (const char* option : {"--csv", "--jobs", "--help", "--version", "--"}) {
    EXPECT_NE(help.out.bytes.find(std::string(" ") + option + " "), std::string::npos) << option;
  }
  EXPECT_EQ(help.err.bytes, "");

  MemorySystem version;
  EXPECT_EQ(runWith(version, {"--version"}), 0);
  EXPECT_EQ(version.out.bytes, "angles-batch 9.8.7\n");
}

// The usage and the version are writes like any other: a failed one is
// reported with status 2, a reader that has gone ends the run quietly.
TEST(BatchProgram, HelpAndVersionToAnOutputThatFails) {
  for (const char* option : {"--help", "--version"}) {
    for (const WriteOutcome failure : {WriteOutcome::failed, WriteOutcome::brokenPipe}) {
      SCOPED_TRACE(std::string(option) + ", outcome " + std::to_string(static_cast<int>(failure)));
      MemorySystem system;
      system.out.acceptWrites = 0;
      system.out.refusal = {failure, "No space left on device"};
      const bool failed = failure == WriteOutcome::failed;
      EXPECT_EQ(runWith(system, {option}), failed ? 2 : 0);
      EXPECT_EQ(system.out.bytes, "");
      EXPECT_EQ(
          system.err.bytes,
          failed ? "angles-batch: cannot write standard output: No space left on device\n" : "");
    }
  }
}

TEST(BatchProgram, InputsInOrderAndInputsThatFail) {
  MemorySystem system;
  system.chunk = 4;
  system.inputs["a"] = "0 0 0 3 4 0\nbad\n";
  system.inputs["-"] =
      "\xEF\xBB\xBF"
      "1 2 3 1 2 3";                              // a mark at the start of each input
  system.inputs["c"] = "0 0 0 3 4 0\r\n0 0 0 3";  // fails inside its second line
  system.failReadAfter["c"] = 17;
  system.inputs["d"] =
      "\xEF\xBB\xBF"
      "0 0 0 3 4 0";
  EXPECT_EQ(runWith(system, {"a", "missing", "-", "c", "d"}), 2);
  EXPECT_EQ(system.opened, (std::vector<std::string>{"a", "missing", "-", "c", "d"}));
  EXPECT_EQ(system.out.bytes,
            kLine345 + "\r\n" + resultLine({1, 2, 3}, {1, 2, 3}) + kLine345 + kLine345);
  EXPECT_EQ(system.err.bytes,
            batchMessage("a:2", "1 field where 6 are expected") +
                batchMessage("missing", "cannot open: No such file or directory") +
                batchMessage("c", "cannot read: Input/output error"));

  // Exit statuses: 0 with every line a result (blank lines included), 1 with a rejected
  // line, 2 with an input that cannot be opened, whatever the lines.
  struct Row {
    std::vector<std::string> arguments;
    int status;
  };
  const Row rows[] = {
      {{"a"}, 1}, {{"d"}, 0}, {{"d", "blank"}, 0}, {{"d", "missing"}, 2}, {{"missing", "a"}, 2},
      {{}, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments));
    MemorySystem statuses;
    statuses.inputs = system.inputs;
    statuses.inputs["blank"] = "\n \n";
    statuses.inputs["-"] = "";
    EXPECT_EQ(runWith(statuses, row.arguments), row.status);
  }
}

TEST(BatchProgram, OutputThatFails) {
  // Enough lines for several blocks of output, in several chunks.
  std::string input;
  for (int i = 0; i < 20000; ++i) input += "0 0 0 3 4 0\n";
  for (const char* jobs : kJobCounts) {
    for (const WriteOutcome failure : {WriteOutcome::brokenPipe, WriteOutcome::failed}) {
      SCOPED_TRACE(std::string("jobs ") + jobs + ", outcome " +
                   std::to_string(static_cast<int>(failure)));
      MemorySystem system;
      system.inputs["a"] = input;
      system.inputs["b"] = input;
      system.out.acceptWrites = 2;
      system.out.refusal = {failure, "No space left on device"};
      const int status = runWith(system, withJobs(jobs, {"a", "b"}));
      // The run stops at the failure: nothing is written after it, the
      // blocks written are whole lines, and one job reads no further input
      // (several may have read ahead).
      if (std::string(jobs) == "1") {
        EXPECT_EQ(system.opened, std::vector<std::string>{"a"});
      }
      EXPECT_EQ(system.out.writes, 2u);
      ASSERT_FALSE(system.out.bytes.empty());
      EXPECT_EQ(system.out.bytes.size() % kLine345.size(), 0u);
      EXPECT_LT(system.out.bytes.size(), 20000 * kLine345.size());
      if (failure == WriteOutcome::brokenPipe) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(system.err.bytes, "");
      } else {
        EXPECT_EQ(status, 2);
        EXPECT_EQ(system.err.bytes,
                  "angles-batch: cannot write standard output: No space left on device\n");
      }
    }
  }
}

// Random lines of every kind: moves in every syntax, rejected fields, odd
// bytes, separators, blank and overlong lines, every line end, a mark.
class RandomInputs {
 public:
  explicit RandomInputs(std::uint32_t seed) : random_(seed) {}

  int percent() { return percent_(random_); }

  std::string input(int lines) {
    std::string input = percent() < 20 ? "\xEF\xBB\xBF" : "";
    for (; lines > 0; --lines) {
      const int kind = percent();
      if (kind < 5) {
        input += std::string(4090 + static_cast<std::size_t>(percent() % 12), ' ') + "1 2 3 4 5 6";
      } else if (kind < 10) {
        input += " \t";
      } else {
        for (int k = percent() < 90 ? 6 : count_(random_); k > 0; --k) {
          input += pick(kFields);
          if (k > 1) input += percent() < 90 ? " " : pick(kSeparators);
        }
      }
      if (lines > 1 || percent() < 50) input += pick(kLineEnds);
    }
    return input;
  }

 private:
  const std::string& pick(const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random_)];
  }

  const std::vector<std::string> kFields = {"0",
                                            "7",
                                            "-1",
                                            "+12",
                                            "$1F",
                                            "x7",
                                            "0X10",
                                            "%101",
                                            "&17",
                                            "012",
                                            "-0",
                                            "181",
                                            "-$80000000",
                                            "$FFFFFFFF",
                                            "2147483647",
                                            "1.5",
                                            "",
                                            "+",
                                            "a",
                                            "\xFF",
                                            std::string("1\0", 2),
                                            std::string(300, '9')};
  const std::vector<std::string> kSeparators = {" ", "\t", ",", " , ", ",,", "\r"};
  const std::vector<std::string> kLineEnds = {"\n", "\r\n", "\r\n", "\n", "\r\r\n"};
  std::mt19937 random_;
  std::uniform_int_distribution<int> percent_{0, 99};
  std::uniform_int_distribution<int> count_{5, 7};
};

// What the reference reading makes of an input: the output, and how many
// lines it rejects.
struct Reference {
  std::string output;
  std::size_t rejected = 0;
};

Reference referenceOutput(const std::string& input, bool csv) {
  Reference want;
  want.output = csv ? "x1,y1,z1,x2,y2,z2,uX,uY\n" : "";
  for (const std::string& line : reference::linesOf(input)) {
    const reference::Line read = reference::readLine(line);
    if (read.kind == reference::LineKind::rejected) ++want.rejected;
    if (read.kind != reference::LineKind::move) {
      want.output += csv ? ",,,,,,,\n" : "\r\n";
      continue;
    }
    const auto& c = read.coordinates;
    const std::string result = resultLine({c[0], c[1], c[2]}, {c[3], c[4], c[5]});
    if (!csv) {
      want.output += result;
      continue;
    }
    // The CSV row holds the numbers of the result line, in its order.
    std::string row;
    for (const char ch : result) {
      if ((ch >= '0' && ch <= '9') || ch == '-') {
        row += ch;
      } else if (!row.empty() && row.back() != ',') {
        row += ',';
      }
    }
    row.back() = '\n';
    want.output += row;
  }
  return want;
}

std::size_t linesIn(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Random inputs of random lines, delivered in random blocks, against the
// reference reading: one output line per input line, each the result line
// of its six fields or empty, one message per rejected line.
TEST(BatchStream, RandomInputsAgreeWithTheReference) {
  RandomInputs random(8);
  for (int run = 0; run < 300; ++run) {
    const std::string input = random.input(random.percent());
    const bool csv = run % 2 == 1;
    const Reference want = referenceOutput(input, csv);
    SCOPED_TRACE(testing::PrintToString(input.substr(0, 200)));
    MemorySystem system;
    system.inputs["-"] = input;
    system.chunk = 1 + static_cast<std::size_t>(random.percent()) * 50;
    const int status =
        runWith(system, withJobs(kJobCounts[run / 2 % 2], csv ? std::vector<std::string>{"--csv"}
                                                              : std::vector<std::string>{}));
    ASSERT_EQ(system.out.bytes, want.output);
    EXPECT_EQ(status, want.rejected > 0 ? 1 : 0);
    EXPECT_EQ(linesIn(system.err.bytes), want.rejected <= 100 ? want.rejected : 101);
  }
}

// Large random inputs cut into the smallest chunks, over several files, on
// one job and on several: the reference decides the output, and one job
// decides the messages, which several jobs must give byte for byte.
TEST(BatchStream, JobsGiveTheBytesOfOneJob) {
  RandomInputs random(9);
  for (int run = 0; run < 8; ++run) {
    const bool csv = run % 2 == 1;
    const std::vector<std::string> inputs = {random.input(1500), random.input(40),
                                             random.input(900)};
    std::vector<std::pair<std::string, std::string>> named;
    for (std::size_t f = 0; f < inputs.size(); ++f) {
      named.emplace_back("file" + std::to_string(f), inputs[f]);
    }
    std::string wantedOutput;
    for (const std::string& input : inputs) {
      const Reference want = referenceOutput(input, csv);
      wantedOutput += want.output.substr(wantedOutput.empty() || !csv ? 0 : 24);
    }
    std::string oneJobMessages;
    for (const std::size_t jobs :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{8}}) {
      SCOPED_TRACE("run " + std::to_string(run) + ", jobs " + std::to_string(jobs));
      BatchOptions options;
      options.csv = csv;
      options.jobs = jobs;
      options.chunkSize = kMinChunkSize;
      const StreamRun got =
          runStream(options, named, false,
                    static_cast<std::uint32_t>(run) * 10 + static_cast<std::uint32_t>(jobs), 20000);
      EXPECT_EQ(got.status, 1);
      ASSERT_EQ(got.output, wantedOutput);
      if (jobs == 1) {
        oneJobMessages = got.messages;
        EXPECT_EQ(linesIn(oneJobMessages), 101u);
      } else {
        EXPECT_EQ(got.messages, oneJobMessages);
      }
    }
  }
}

// Inputs read at offsets by the converting threads give the bytes of the
// same inputs read in turn: lines across chunk boundaries, marks, overlong
// and unended lines, several files, one job and several.
TEST(BatchProgram, InputsReadAtOffsetsGiveTheBytesOfInputsReadInTurn) {
  RandomInputs random(10);
  for (int run = 0; run < 6; ++run) {
    MemorySystem inTurn;
    inTurn.inputs["a"] = random.input(6000);
    inTurn.inputs["b"] = random.input(30);
    inTurn.inputs["c"] = random.input(3000);
    inTurn.inputs["d"] = "";
    // Overlong lines across chunk boundaries, and one longer than a chunk.
    inTurn.inputs["e"] = std::string(70000, '1') + "\n0 0 0 3 4 0\n" + std::string(65530, ' ') +
                         "0 0 0 3 4 0\n" + std::string(6000, '2');
    // Lines of 16 bytes: one starts right at a chunk's first byte (f), and
    // one has its LF there, its CR before it (g).
    std::string sixteen;
    for (int i = 0; i < 10000; ++i)
      sixteen += i % 9 == 0 ? "0 0 0 3 4 x   \r\n" : "0 0 0 3 4 0   \r\n";
    inTurn.inputs["f"] = sixteen;
    inTurn.inputs["g"] = "\n" + sixteen;
    std::vector<std::string> arguments = {"a", "b", "d", "c", "e", "f", "g"};
    if (run % 2 == 1) arguments.insert(arguments.begin(), "--csv");
    const int status = runWith(inTurn, arguments);
    for (const char* jobs : kJobCounts) {
      SCOPED_TRACE("run " + std::to_string(run) + ", jobs " + jobs);
      MemorySystem atOffsets;
      atOffsets.inputs = inTurn.inputs;
      atOffsets.positional = true;
      EXPECT_EQ(runWith(atOffsets, withJobs(jobs, arguments)), status);
      ASSERT_TRUE(atOffsets.out.bytes == inTurn.out.bytes) << "standard output differs";
      EXPECT_EQ(atOffsets.err.bytes, inTurn.err.bytes);
    }
  }
}

// A read at an offset that fails: the chunks before it are written, then
// the message, and that input ends there; the next input is read.
TEST(BatchProgram, AReadAtAnOffsetThatFails) {
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "0 0 0 3 4 0\n";
  for (const char* jobs : kJobCounts) {
    SCOPED_TRACE(jobs);
    MemorySystem system;
    system.positional = true;
    system.inputs["a"] = lines;
    system.inputs["b"] = "1 2 3 1 2 3\n";
    system.failReadAfter["a"] = 150000;  // inside the third chunk
    EXPECT_EQ(runWith(system, withJobs(jobs, {"a", "b"})), 2);
    // The first two chunks' lines, whole, then b's line.
    const std::size_t written = system.out.bytes.size() - resultLine({1, 2, 3}, {1, 2, 3}).size();
    EXPECT_EQ(written % kLine345.size(), 0u);
    EXPECT_GE(written / kLine345.size(), 2 * kChunkSize / 12 - 1);
    EXPECT_LT(written / kLine345.size(), 150000u / 12);
    EXPECT_EQ(system.out.bytes.substr(written), resultLine({1, 2, 3}, {1, 2, 3}));
    EXPECT_EQ(system.err.bytes, batchMessage("a", "cannot read: Input/output error"));
  }
}

// Starts the first gThreadsGiven workers it is asked for, then fails as
// std::thread fails when the system has no thread to give (a process limit,
// no room for a stack).
std::size_t gThreadsGiven = 0;
std::size_t gStartsAsked = 0;

std::thread startingFew(void (*body)(void*), void* context) {
  if (++gStartsAsked > gThreadsGiven) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  return std::thread(body, context);
}

// Workers that cannot be started are done without: the run goes on with
// those it has, or on the caller's thread alone, with the bytes of one job,
// for inputs read in turn and at offsets. Starting stops at the first
// failure.
TEST(BatchStream, WorkersThatCannotStartAreDoneWithout) {
  RandomInputs random(11);
  const std::string input = random.input(4000);
  const auto convert = [&input](std::size_t jobs, WorkerStart start, bool atOffsets) {
    CollectingOutput output;
    CollectingOutput messages;
    FloatingPointScope fpu;
    BatchOptions options;
    options.jobs = jobs;
    options.chunkSize = kMinChunkSize;
    options.startWorker = start;
    BatchStream stream(options, output, messages);
    stream.beginInput("moves");
    if (atOffsets) {
      reference::StringAtOffsets positional(input);
      EXPECT_EQ(stream.readPositional(positional, 0, input.size()), input.size());
    } else {
      for (std::size_t at = 0; at < input.size(); at += 1000) {
        stream.feed(input.data() + at, std::min<std::size_t>(1000, input.size() - at));
      }
    }
    stream.endInput();
    const int status = stream.finish();
    return StreamRun{output.bytes, messages.bytes, status};
  };
  for (const bool atOffsets : {false, true}) {
    const StreamRun want = convert(1, &startWorkerThread, atOffsets);
    ASSERT_GT(linesIn(want.output), 1000u);
    for (const std::size_t jobs : {std::size_t{3}, std::size_t{8}}) {
      for (const std::size_t given : {0u, 1u, 2u, 5u, 8u}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs) + ", threads given " + std::to_string(given) +
                     (atOffsets ? ", at offsets" : ", in turn"));
        gThreadsGiven = given;
        gStartsAsked = 0;
        const StreamRun got = convert(jobs, &startingFew, atOffsets);
        EXPECT_EQ(gStartsAsked, std::min(given + 1, jobs));
        EXPECT_EQ(got.status, want.status);
        EXPECT_TRUE(got.output == want.output) << "standard output differs";
        EXPECT_EQ(got.messages, want.messages);
      }
    }
  }
}

// The engine runs out of memory for a move from x = 999, as the growing
// output of a chunk would.
ManyResult outOfMemoryAt999(const Move* moves, std::size_t count, Angles* results) {
  for (std::size_t i = 0; i < count; ++i) {
    if (moves[i].startPoint.x == 999) throw std::bad_alloc();
  }
  return computeMany(moves, count, results);
}

// Memory that runs out, on the thread that reads or on a worker: the lines
// of the chunks before it are written, whole, then one message, status 2,
// and nothing more is read; the bytes are those of one job.
TEST(BatchStream, MemoryThatRunsOutEndsTheRunAfterTheLinesBefore) {
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += i == 12500 ? "999 0 0 3 4 0\n" : "0 0 0 3 4 0\n";
  enum class Where { readingInTurn, readingAtAnOffset, converting };
  for (const Where where : {Where::readingInTurn, Where::readingAtAnOffset, Where::converting}) {
    std::string oneJob;
    for (const char* jobs : kJobCounts) {
      SCOPED_TRACE("where " + std::to_string(static_cast<int>(where)) + ", jobs " + jobs);
      MemorySystem system;
      system.inputs["a"] = lines;
      system.inputs["b"] = "1 2 3 1 2 3\n";
      system.positional = where != Where::readingInTurn;
      if (where != Where::converting) system.memoryRunsOutAt = 150000;  // in the third chunk
      FloatingPointScope fpu;
      int status = 0;
      if (where == Where::converting) {
        BatchOptions options;
        options.jobs = static_cast<std::size_t>(std::stoi(jobs));
        options.engine = outOfMemoryAt999;
        BatchStream stream(options, system.out, system.err);
        stream.beginInput("a");
        std::uint64_t start = 0;
        std::uint64_t size = 0;
        std::string reason;
        ASSERT_TRUE(system.openInput("a", reason));
        PositionalInput* positional = system.positionalInput(start, size);
        ASSERT_NE(positional, nullptr);
        // Reading reached the failing chunk's end on one job; several may
        // have read ahead.
        const std::uint64_t reached = stream.readPositional(*positional, start, size);
        if (options.jobs == 1) {
          EXPECT_LT(reached, size);
        }
        stream.endInput();
        EXPECT_TRUE(stream.stopped());
        status = stream.finish();
      } else {
        status = runWith(system, withJobs(jobs, {"a", "b"}));
        EXPECT_EQ(system.opened, std::vector<std::string>{"a"});
      }
      EXPECT_EQ(status, 2);
      EXPECT_EQ(system.err.bytes, "angles-batch: out of memory\n");
      // Whole lines of a, at least its first two chunks, none past the failure.
      const std::string& out = system.out.bytes;
      EXPECT_EQ(out.size() % kLine345.size(), 0u);
      EXPECT_GE(out.size() / kLine345.size(), 2 * kChunkSize / 12 - 1);
      EXPECT_LT(out.size() / kLine345.size(), std::size_t{12500});
      std::string whole;
      for (std::size_t i = 0; i < out.size() / kLine345.size(); ++i) whole += kLine345;
      EXPECT_TRUE(out == whole) << "not the lines of a";
      if (oneJob.empty()) {
        oneJob = out;
      } else {
        EXPECT_TRUE(out == oneJob) << "not the bytes of one job";
      }
    }
  }
}

// A reader about to wait (a pipe whose writer pauses) flushes: the output
// is then the answer to every whole line fed so far, and never the start of
// one more; the bytes at the end are those of a run that never flushed.
// Random inputs in random blocks, flushed at random, on one job and more.
TEST(BatchStream, FlushAnswersTheWholeLinesFedSoFar) {
  RandomInputs random(11);
  for (int run = 0; run < 60; ++run) {
    const bool csv = run % 2 == 1;
    const std::string input = random.input(40 + 10 * random.percent());
    const std::size_t jobs = std::size_t{1} << (run / 2 % 4);  // 1, 2, 4, 8
    SCOPED_TRACE("run " + std::to_string(run) + ", jobs " + std::to_string(jobs));
    CollectingOutput output;
    CollectingOutput messages;
    FloatingPointScope fpu;
    BatchOptions options;
    options.csv = csv;
    options.jobs = jobs;
    options.chunkSize = kMinChunkSize;
    BatchStream stream(options, output, messages);
    stream.beginInput("-");
    std::mt19937 blocks(static_cast<std::uint32_t>(run));
    std::uniform_int_distribution<std::size_t> blockSize(1, 3000);
    for (std::size_t at = 0; at < input.size();) {
      const std::size_t size = std::min(blockSize(blocks), input.size() - at);
      ASSERT_TRUE(stream.feed(input.data() + at, size));
      at += size;
      if (blocks() % 3 != 0) continue;
      stream.flush();
      const std::size_t lineEnd = input.rfind('\n', at - 1);
      const std::string whole = lineEnd == std::string::npos ? "" : input.substr(0, lineEnd + 1);
      // No whole line yet: nothing at all, not even the CSV header.
      ASSERT_EQ(output.bytes, whole.empty() ? "" : referenceOutput(whole, csv).output)
          << "after " << at << " bytes";
    }
    stream.endInput();
    const Reference want = referenceOutput(input, csv);
    EXPECT_EQ(stream.finish(), want.rejected > 0 ? 1 : 0);
    EXPECT_EQ(output.bytes, want.output);
    EXPECT_EQ(linesIn(messages.bytes), want.rejected <= 100 ? want.rejected : 101);
  }
}

// An output that is interrupted (the flag set while a block is being
// written, as a signal would): that block is written whole, no other block
// is begun, the reader stops, and the run writes no closing count.
class InterruptedOutput final : public ByteOutput {
 public:
  CollectingOutput collected;
  std::size_t interruptAt = 0;  // the write during which the flag is set
  std::atomic<bool> flag{false};

  WriteResult write(const char* data, std::size_t size) override {
    if (collected.writes + 1 == interruptAt) flag.store(true);
    return collected.write(data, size);
  }
};

TEST(BatchProgram, AnInterruptedRunEndsAfterTheBlockBeingWritten) {
  // Lines that all give 33 bytes, with 200 rejected ones at the start (more
  // than are shown, so that a closing count would be due).
  std::string input;
  for (int i = 0; i < 200; ++i) input += "0 0 0 3 4 x\n";
  // More than the ring of chunks holds, so that several jobs cannot have read
  // past it by the fifth block.
  for (int i = 0; i < 120000; ++i) input += "0 0 0 3 4 0\n";
  std::string blanks;  // the empty lines of the rejected ones
  for (int i = 0; i < 200; ++i) blanks += "\r\n";
  for (const bool positional : {false, true}) {
    for (const char* jobs : kJobCounts) {
      for (const std::size_t interruptAt : {std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
        SCOPED_TRACE(std::string("jobs ") + jobs + (positional ? ", at offsets" : ", in turn") +
                     ", interrupted in write " + std::to_string(interruptAt));
        MemorySystem system;
        system.positional = positional;
        system.inputs["a"] = input;
        system.inputs["b"] = input;
        InterruptedOutput out;
        out.interruptAt = interruptAt;
        FloatingPointScope fpu;
        runBatchProgram(withJobs(jobs, {"a", "b"}), "9.8.7", 1, system, out, system.err, &out.flag);
        EXPECT_EQ(out.collected.writes, interruptAt);
        const std::string& bytes = out.collected.bytes;
        EXPECT_EQ(bytes.substr(0, blanks.size()), blanks);
        EXPECT_EQ((bytes.size() - blanks.size()) % kLine345.size(), 0u);
        EXPECT_LT(bytes.size(), blanks.size() + 120000 * kLine345.size());
        EXPECT_EQ(system.opened, std::vector<std::string>{"a"});
        EXPECT_EQ(system.err.bytes.find("more rejected lines"), std::string::npos);
      }
    }
  }
  // Interrupted before it starts: nothing is opened or written.
  MemorySystem system;
  system.inputs["a"] = input;
  const std::atomic<bool> interrupted{true};
  FloatingPointScope fpu;
  runBatchProgram({"--csv", "a"}, "9.8.7", 1, system, system.out, system.err, &interrupted);
  EXPECT_TRUE(system.opened.empty());
  EXPECT_EQ(system.out.bytes, "");
  EXPECT_EQ(system.err.bytes, "");
}

}  // namespace
}  // namespace angles::batch
