// angles-batch in-process, from its arguments to its exit status, over
// inputs in memory: its options, the usage and the version, inputs in order
// and inputs that fail (to open, to be read, in turn or at offsets), output
// that fails, memory that runs out while reading, and an interrupted run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "angles/stream/batch_stream.h"
#include "collecting_output.h"
#include "random_batch_inputs.h"
#include "src/batch/batch_program.h"
#include "stream_runs.h"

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
  std::map<std::string, std::string> inputs;  // "-" is standard input
  // A read fails once this many bytes of the input have been given (those
  // before are given first, as a disk gives the blocks before a bad one).
  std::map<std::string, std::size_t> failReadAfter;
  // The input's size says all of its bytes, but reads see only this many:
  // the file was cut short once it had been opened.
  std::map<std::string, std::size_t> shrinkTo;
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
    const auto shrunk = shrinkTo.find(name);
    seen_ = shrunk == shrinkTo.end() ? current_.size() : shrunk->second;
    given_ = 0;
    return true;
  }
  ReadResult readInput(char* buffer, std::size_t capacity) override {
    if (given_ >= failAt_) return {0, true, "Input/output error"};
    std::size_t n = std::min({capacity, chunk, seen_ - given_, failAt_ - given_});
    if (given_ + n > memoryRunsOutAt) throw std::bad_alloc();
    current_.copy(buffer, n, given_);
    given_ += n;
    return {n, false, {}};
  }
  bool sizeInTurn(std::uint64_t& size) override {
    size = current_.size();
    return true;
  }
  PositionalInput* positionalInput(std::uint64_t& start, std::uint64_t& size) override {
    if (!positional) return nullptr;
    start = 0;
    size = current_.size();
    return this;
  }
  // Only reads the input, so any number of threads may call it at once.
  bool readAt(std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got,
              std::string& reason) override {
    if (offset >= failAt_) {
      reason = "Input/output error";
      return false;
    }
    if (offset + capacity > memoryRunsOutAt) throw std::bad_alloc();
    const std::size_t end = std::min(seen_, failAt_);
    if (offset >= end) {
      got = 0;
      return true;
    }
    const auto at = static_cast<std::size_t>(offset);
    got = current_.copy(buffer, std::min(capacity, end - at), at);
    return true;
  }
  void closeInput() override { current_.clear(); }

 private:
  std::string current_;
  std::size_t given_ = 0;
  std::size_t failAt_ = 0;
  std::size_t seen_ = 0;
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

// A read at an offset that fails: the lines before it are written, then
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
    // The 12500 lines before the failing byte, whole, then b's line.
    const std::size_t written = system.out.bytes.size() - resultLine({1, 2, 3}, {1, 2, 3}).size();
    expectCopiesOf(system.out.bytes.substr(0, written), kLine345, 12500, 12501);
    EXPECT_EQ(system.out.bytes.substr(written), resultLine({1, 2, 3}, {1, 2, 3}));
    EXPECT_EQ(system.err.bytes, batchMessage("a", "cannot read: Input/output error"));
  }
}

// An input whose read fails, or that is cut short after it was opened (it
// ends before its size), read in turn or at offsets, converted or checked,
// on one job or several: the whole lines before the cut are written as a
// run of those lines alone writes them, the line it cut is dropped, then the
// message names the input, the next input is read, and the status is 2.
TEST(BatchProgram, AnInputCutShortOrWhoseReadFailsEndsAfterItsWholeLines) {
  for (const bool check : {false, true}) {
    std::string a;
    for (int i = 0; i < 30000; ++i) {
      const bool odd = i % 5 == 0;
      a += check ? (odd ? "0,0,0,3,4,0,45,91\n" : "0,0,0,3,4,0,45,90\n")
                 : (odd ? "1 2 3 1 2 3\n" : "0 0 0 3 4 0\n");
    }
    const std::string b = check ? "1,2,3,1,2,3,0,1\n" : "1 2 3 1 2 3\n";
    std::vector<std::string> arguments = {"a", "b"};
    if (check) arguments.insert(arguments.begin(), "--check");
    // At the start, inside a line and right after one, around chunk
    // boundaries, and in the bytes past a chunk that its last line reaches.
    for (const std::size_t cut :
         {std::size_t{0}, std::size_t{5}, std::size_t{1800}, std::size_t{1805}, kChunkSize - 1,
          kChunkSize, kChunkSize + 1, std::size_t{150007}, 3 * kChunkSize + 9}) {
      // Each run against a run of the whole lines before the cut.
      MemorySystem whole;
      whole.inputs["a"] = a.substr(0, cut == 0 ? 0 : a.rfind('\n', cut - 1) + 1);
      whole.inputs["b"] = b;
      runWith(whole, arguments);
      for (const bool shrinks : {false, true}) {
        for (const bool positional : {false, true}) {
          for (const char* jobs : kJobCounts) {
            SCOPED_TRACE(std::string(check ? "check" : "convert") + ", cut at " +
                         std::to_string(cut) + (shrinks ? ", shrunk" : ", failed") +
                         (positional ? ", at offsets" : ", in turn") + ", jobs " + jobs);
            MemorySystem system;
            system.inputs = whole.inputs;
            system.inputs["a"] = a;
            system.positional = positional;
            (shrinks ? system.shrinkTo : system.failReadAfter)["a"] = cut;
            EXPECT_EQ(runWith(system, withJobs(jobs, arguments)), 2);
            EXPECT_TRUE(system.out.bytes == whole.out.bytes)
                << "not the whole lines before the cut";
            const std::string failure = batchMessage(
                "a", std::string("cannot read: ") +
                         (shrinks ? std::string(kInputBecameShorter) : "Input/output error"));
            // The messages of those lines (a check's closing count), the
            // failure's after them.
            EXPECT_EQ(system.err.bytes, failure + whole.err.bytes);
            EXPECT_EQ(system.opened, (std::vector<std::string>{"a", "b"}));
          }
        }
      }
    }
  }
}

// Memory that runs out on the thread that reads, in turn or at an offset:
// the lines of the chunks before it are written, whole, then one message,
// status 2, and nothing more is read; the bytes are those of one job.
TEST(BatchProgram, MemoryThatRunsOutWhileReadingEndsTheRunAfterTheLinesBefore) {
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "0 0 0 3 4 0\n";
  for (const bool positional : {false, true}) {
    std::string oneJob;
    for (const char* jobs : kJobCounts) {
      SCOPED_TRACE(std::string(positional ? "at offsets" : "in turn") + ", jobs " + jobs);
      MemorySystem system;
      system.inputs["a"] = lines;
      system.inputs["b"] = "1 2 3 1 2 3\n";
      system.positional = positional;
      system.memoryRunsOutAt = 150000;  // in the third chunk
      EXPECT_EQ(runWith(system, withJobs(jobs, {"a", "b"})), 2);
      EXPECT_EQ(system.opened, std::vector<std::string>{"a"});
      EXPECT_EQ(system.err.bytes, "angles-batch: out of memory\n");
      // Whole lines of a, at least its first two chunks, none past the failure.
      expectCopiesOf(system.out.bytes, kLine345, 2 * kChunkSize / 12 - 1, 150000 / 12);
      if (oneJob.empty()) {
        oneJob = system.out.bytes;
      } else {
        EXPECT_TRUE(system.out.bytes == oneJob) << "not the bytes of one job";
      }
    }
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

// The closing count of a check.
std::string checkSummary(std::uint64_t checked, std::uint64_t differing, std::uint64_t unread) {
  return "angles-batch: lines checked: " + std::to_string(checked) +
         ", differing: " + std::to_string(differing) + ", not read: " + std::to_string(unread) +
         "\n";
}

class NoInputs final : public BatchInputs {
 public:
  bool openInput(const std::string&, std::string& reason) override {
    reason = "No such file or directory";
    return false;
  }
  ReadResult readInput(char*, std::size_t) override { return {0, false, {}}; }
  void closeInput() override {}
};

TEST(BatchCheck, Options) {
  EXPECT_TRUE(parseBatchArguments({"--check", "a"}).check);
  EXPECT_FALSE(parseBatchArguments({"a"}).check);
  const BatchCommand both = parseBatchArguments({"--check", "--csv"});
  EXPECT_EQ(both.action, BatchAction::usageError);
  EXPECT_EQ(both.problem, "options '--check' and '--csv' cannot be combined");
  EXPECT_EQ(parseBatchArguments({"--csv", "x", "--check"}).action, BatchAction::usageError);
  // An unknown option is told first, wherever it stands.
  EXPECT_EQ(parseBatchArguments({"--check", "--csv", "--bogus"}).problem,
            "unknown option '--bogus'");
  // A file that cannot be opened: status 2, and the count closes the run.
  NoInputs inputs;
  CollectingOutput output;
  CollectingOutput messages;
  FloatingPointScope fpu;
  EXPECT_EQ(runBatchProgram({"--check", "gone"}, "1", 1, inputs, output, messages), kBatchTrouble);
  EXPECT_EQ(output.bytes, "");
  EXPECT_EQ(messages.bytes,
            batchMessage("gone", "cannot open: No such file or directory") + checkSummary(0, 0, 0));
}

}  // namespace
}  // namespace angles::batch
