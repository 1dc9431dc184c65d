// The stream of angles-batch in-process: line ends, marks, long and odd
// lines, messages, CSV, numeric failures, memory, workers that cannot start,
// flushes, and random inputs cut into random blocks against a plain
// reference reading; with one job and with several, whose bytes must be the
// same.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
#include "random_batch_inputs.h"
#include "reference_batch.h"
#include "stream_runs.h"
#include "string_at_offsets.h"

namespace angles::stream {

// The stream is built of the front end's pieces, which the cases use too.
using namespace angles::app;

namespace {

// One job, and several threads: every fixture gives the same bytes.
const std::size_t kJobCounts[] = {1, 3};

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
    for (const std::size_t jobs : kJobCounts) {
      for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{5}, kChunkSize}) {
        SCOPED_TRACE(testing::PrintToString(row.input) + " in blocks of up to " +
                     std::to_string(block) + ", jobs " + std::to_string(jobs));
        BatchOptions options;
        options.jobs = jobs;
        const StreamRun run = runStream(options, {{"-", row.input}}, false, 1, block);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.output, row.output);
        EXPECT_EQ(run.messages.empty(), row.status == 0);
      }
    }
  }
}

TEST(BatchStream, TheLongestLineAndOneByteMore) {
  // 4096 bytes: blanks are part of the line.
  const std::string longest = std::string(4096 - 11, ' ') + "0 0 0 3 4 0";
  const std::string tooLong = " " + longest;
  const std::string input = longest + "\n" + longest + "\r\n" + tooLong + "\n" + tooLong + "\r\n" +
                            longest + "\r\n" + tooLong;
  for (const std::size_t block :
       {std::size_t{1}, std::size_t{4095}, std::size_t{4097}, kChunkSize}) {
    SCOPED_TRACE(block);
    BatchOptions options;
    options.jobs = kJobCounts[block % 2];
    const StreamRun run = runStream(options, {{"-", input}}, false, 2, block);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, kLine345 + kLine345 + "\r\n\r\n" + kLine345 + "\r\n");
    const std::string reason = "the line is longer than 4096 bytes";
    EXPECT_EQ(run.messages, batchMessage("-:3", reason) + batchMessage("-:4", reason) +
                                batchMessage("-:6", reason));
  }
}

// A gigabyte without a line end: one rejection, and no memory taken for it.
TEST(BatchStream, AGigabyteLineInConstantMemory) {
  if (const HeapMeasure heap = heapInUse(); !heap.measured) GTEST_SKIP() << heap.whyNot;
  CollectingOutput output;
  CollectingOutput messages;
  const std::vector<char> block(kChunkSize, '7');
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
  // Four slots per job, each a chunk of input and room for the most its
  // lines can give, besides the threads themselves.
  EXPECT_LT(run.afterWarmUp - run.before, kJobs * kWorkerHeap);
  EXPECT_EQ(run.status, 0);
}

// The largest output for an input: CSV rows of blank lines (8 bytes for
// 1), explanations of the shortest moves (some 1240 bytes for 12). However
// long the input, the heap stays what the workers' slots were given: no
// slot grows, and no worker takes memory of its own.
TEST(BatchStream, TheLargestOutputsInBoundedMemory) {
  if (const HeapMeasure heap = heapInUse(); !heap.measured) GTEST_SKIP() << heap.whyNot;
  struct Row {
    bool csv;
    bool explain;
    std::string line;
    std::size_t blockSize;
    int blocks;
    std::size_t perWorker;
  };
  const Row rows[] = {
      {true, false, "\n", std::size_t{1} << 20, 16, kWorkerHeap},
      {false, false, "0 0 0 1 1 1\n", std::size_t{1} << 20, 16, kWorkerHeap},
      {false, true, "0 0 0 1 1 1\n", std::size_t{1} << 17, 16, kExplainingWorkerHeap},
      {false, true, "x\n", std::size_t{1} << 17, 16, kExplainingWorkerHeap},
  };
  for (const Row& row : rows) {
    for (const std::size_t jobs : {std::size_t{1}, std::size_t{4}}) {
      SCOPED_TRACE(testing::PrintToString(row.line) + (row.csv ? ", csv" : "") +
                   (row.explain ? ", explain" : "") + ", jobs " + std::to_string(jobs));
      std::string block;
      while (block.size() < row.blockSize) block += row.line;
      BatchOptions options;
      options.jobs = jobs;
      options.csv = row.csv;
      options.explain = row.explain;
      const HeapOverLongRun run = heapOverLongRun(options, block, row.blocks);
      EXPECT_EQ(run.after, run.afterWarmUp);
      EXPECT_LT(run.afterWarmUp - run.before, jobs * row.perWorker);
    }
  }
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
  const StreamRun run = runStream({}, {{"-", input}}, false, 3, kChunkSize);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, output);
  EXPECT_EQ(run.messages, messages);

  // Exactly a hundred: no closing line.
  std::string hundred = input.substr(0, input.find("101.5"));
  hundred.resize(hundred.rfind('\n') + 1);
  const StreamRun hundredRun = runStream({}, {{"-", hundred}}, false, 3, kChunkSize);
  EXPECT_EQ(hundredRun.status, 1);
  EXPECT_EQ(hundredRun.messages, messages.substr(0, messages.find("angles-batch: 50 more")));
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
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    BatchOptions options;
    options.csv = true;
    EXPECT_EQ(runStream(options, {{"-", row.input}}, false, 4, kChunkSize).output, row.output);
  }
}

// A CSV file of moves that starts with its header (the coordinates' names,
// with the angles' or not, any line end): that first line of each input is
// no move and no fault. It gives the line of a line without a move, but for
// the first line of a CSV output, whose own header stands for it; anywhere
// else, or written another way, it is a rejected line like any other.
TEST(BatchStream, ACsvHeaderFirstInAnInput) {
  enum Form { plain, csv, explain };
  struct Row {
    Form form;
    std::vector<std::pair<std::string, std::string>> inputs;
    std::string output;
    std::string messages;
    int status;
  };
  const std::string six = "x1,y1,z1,x2,y2,z2";
  const std::string eight = "x1,y1,z1,x2,y2,z2,uX,uY";
  const std::string move = "0 0 0 3 4 0\n";
  const std::string line123 = resultLine({1, 2, 3}, {1, 2, 3});
  const std::string header = "x1,y1,z1,x2,y2,z2,uX,uY\n";
  const std::string row345 = "0,0,0,3,4,0,45,90\n";
  const std::string json = "{\"kind\":\"header\"}\n";
  const Row rows[] = {
      {plain, {{"a", six + "\n" + move}}, "\r\n" + kLine345, "", 0},
      {plain, {{"a", eight + "\r\n" + move}}, "\r\n" + kLine345, "", 0},
      {plain, {{"a", six}}, "\r\n", "", 0},
      {plain, {{"a", "\xEF\xBB\xBF" + eight + "\n"}}, "\r\n", "", 0},
      {plain, {{"a", six + "\n"}, {"b", six + "\n1 2 3 1 2 3"}}, "\r\n\r\n" + line123, "", 0},
      // Not first, or not exactly the header: rejected.
      {plain,
       {{"a", move + six + "\n"}},
       kLine345 + "\r\n",
       batchMessage("a:2", "field 2 \"y1\" is not a coordinate"),
       1},
      {plain,
       {{"a", " " + six + "\n"}},
       "\r\n",
       batchMessage("a:1", "field 2 \"y1\" is not a coordinate"),
       1},
      {plain,
       {{"a", six + ",uX\n"}},
       "\r\n",
       batchMessage("a:1", "7 fields where 6 are expected"),
       1},
      {plain,
       {{"a", six + "\r"}},
       "\r\n",
       batchMessage("a:1", "byte 0x0D at column 18 is neither printable ASCII nor a tab"),
       1},
      {plain,
       {{"a", "X1,Y1,Z1,X2,Y2,Z2\n"}},  // X1 is 1, as 0x1 is
       "\r\n",
       batchMessage("a:1", "field 2 \"Y1\" is not a coordinate"),
       1},
      // The output's own header stands for the first input's; a later one
      // gives the empty row.
      {csv, {{"a", six + "\n" + move}}, header + row345, "", 0},
      {csv,
       {{"a", eight + "\r\n" + move}, {"b", six + "\n" + move}},
       header + row345 + ",,,,,,,\n" + row345,
       "",
       0},
      {csv, {{"a", move}, {"b", six + "\n" + move}}, header + row345 + ",,,,,,,\n" + row345, "", 0},
      {csv, {{"a", ""}, {"b", "\xEF\xBB\xBF" + six}}, header, "", 0},
      {explain, {{"a", six + "\n"}, {"b", eight}}, json + json, "", 0},
  };
  for (const Row& row : rows) {
    for (const bool atOffsets : {false, true}) {
      for (const std::size_t jobs : kJobCounts) {
        SCOPED_TRACE(testing::PrintToString(row.inputs) + ", form " + std::to_string(row.form) +
                     ", jobs " + std::to_string(jobs) + (atOffsets ? ", at offsets" : ""));
        BatchOptions options;
        options.jobs = jobs;
        options.csv = row.form == csv;
        options.explain = row.form == explain;
        const StreamRun run = runStream(options, row.inputs, atOffsets, 5, 7);
        EXPECT_EQ(run.output, row.output);
        EXPECT_EQ(run.messages, row.messages);
        EXPECT_EQ(run.status, row.status);
      }
    }
  }
}

// Names as messages show them: each byte a terminal obeys (a line feed, a
// carriage return, an escape, a tab, DEL) as '?', every other byte as it is,
// so that each message is one line and no control byte reaches the terminal.
TEST(BatchStream, NamesInMessagesHoldNoControlByte) {
  struct Row {
    std::string name;
    std::string shown;
  };
  const Row rows[] = {
      {"moves.txt", "moves.txt"},
      {"two\nlines", "two?lines"},
      {"\x1B[2J\x1B]0;title\x07", "?[2J?]0;title?"},
      {"back\rspace\b", "back?space?"},
      {"tab\there", "tab?here"},
      {std::string("nul\0", 4) + "\x7F", "nul??"},
      {"caf\xC3\xA9 \xFF", "caf\xC3\xA9 ?"},  // a byte that begins no character
      {"\xC2\x85"
       "next \xE2\x80\xAE"
       "drow",
       "?next ?drow"},  // C1's next line, a bidi override
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.name));
    const StreamRun run = runStream({}, {{row.name, "0 0 0 3 4 x\n"}}, false, 6, kChunkSize);
    EXPECT_EQ(run.messages, batchMessage(row.shown + ":1", "field 6 \"x\" is not a coordinate"));
    CollectingOutput output;
    CollectingOutput messages;
    {
      BatchStream stream({}, output, messages);
      stream.inputFailed(row.name, "cannot open: No such file or directory");
      EXPECT_EQ(stream.finish(), 2);
    }
    EXPECT_EQ(messages.bytes, batchMessage(row.shown, "cannot open: No such file or directory"));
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

// The pass over a chunk that finds its lines and their fields together,
// classing the bytes 64 at a time in spans of 4096: lines of the common form
// and near it, narrow and wide fields, values at and past the 32-bit limits,
// texts as the result line writes them and not, shifted by a first line of
// every length from 0 to 63, so that the line ends and separators fall at
// every position of a block and the lines cross the spans' ends; the last
// line with its line end and without. Each chunk sits in a buffer of its own
// size, so that a read past it is caught by the sanitizers. convertChunk
// against the reference reading.
TEST(BatchStream, LinesAtEveryPositionOfABlockAgreeWithTheReference) {
  const std::vector<std::string> fields = {"0",           "7",
                                           "-5",          "-0",
                                           "012",         "-007",
                                           "12345678",    "-1234567",
                                           "-12345678",   "123456789",
                                           "2147483647",  "-2147483648",
                                           "2147483648",  "-2147483649",
                                           "00000000001", "-0000000009",
                                           "9999999999",  "4294967295",
                                           "+3",          "1.5",
                                           "$1F",         ""};
  const std::vector<std::string> separators = {" ", ",", " ", ",", " ", "  ", "\t", ", "};
  const std::vector<std::string> lineEnds = {"\n", "\r\n", "\n"};
  std::mt19937 random(20270103);
  std::uniform_int_distribution<int> percent(0, 99);
  const auto pick = [&random](const std::vector<std::string>& from) -> const std::string& {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  for (std::size_t shift = 0; shift < 64; ++shift) {
    std::string input = std::string(shift, ' ') + "\n";
    while (input.size() < 2 * 4096 + 300) {
      const int count = percent(random) < 95 ? 6 : percent(random) < 50 ? 5 : 7;
      for (int f = 0; f < count; ++f) {
        // Mostly one space or one comma, as the common form has them.
        if (f > 0)
          input += percent(random) < 90 ? separators[percent(random) % 2 == 0] : pick(separators);
        input += pick(fields);
      }
      input += pick(lineEnds);
    }
    if (shift % 2 == 1) input.pop_back();  // the last line without its LF
    SCOPED_TRACE("shift " + std::to_string(shift));
    const std::vector<char> bytes(input.begin(), input.end());
    ChunkResult result;
    convertChunk({bytes.data(), bytes.size(), false, false, true}, LineForm::resultLine,
                 computeMany, result);
    const Reference want = referenceOutput(input, false);
    const std::string got(result.output.data(), result.output.size());
    ASSERT_EQ(got, want.output);
    EXPECT_EQ(result.rejected, want.rejected);
  }
}

// A chunk as large as the smallest chunk size, all of it the shortest
// moves (the most output for its bytes), each group of them written into
// the buffer provided for the chunk: it does not grow, as a run takes no
// memory once it has started.
TEST(BatchStream, ShortestMovesStayWithinTheBufferProvided) {
  std::string input;
  while (input.size() + 12 <= kMinChunkSize) input += "0 0 0 0 0 0\n";
  const std::vector<char> bytes(input.begin(), input.end());
  ChunkResult result;
  const std::size_t bound = chunkOutputBound(LineForm::resultLine, false, kMinChunkSize);
  result.output.provide(bound);
  const std::size_t capacity = result.output.capacity();
  convertChunk({bytes.data(), bytes.size(), false, false, true}, LineForm::resultLine, computeMany,
               result);
  EXPECT_EQ(std::string(result.output.data(), result.output.size()),
            referenceOutput(input, false).output);
  EXPECT_EQ(result.output.capacity(), capacity);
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
    BatchOptions options;
    options.csv = csv;
    options.jobs = kJobCounts[run / 2 % 2];
    const std::size_t block = 1 + static_cast<std::size_t>(random.percent()) * 50;
    const StreamRun got =
        runStream(options, {{"-", input}}, false, static_cast<std::uint32_t>(run), block);
    ASSERT_EQ(got.output, want.output);
    EXPECT_EQ(got.status, want.rejected > 0 ? 1 : 0);
    EXPECT_EQ(linesIn(got.messages), want.rejected <= 100 ? want.rejected : 101);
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
        // The caller's thread is one of the jobs: jobs - 1 workers at most.
        EXPECT_EQ(gStartsAsked, std::min(given + 1, jobs - 1));
        EXPECT_EQ(got.status, want.status);
        EXPECT_TRUE(got.output == want.output) << "standard output differs";
        EXPECT_EQ(got.messages, want.messages);
      }
    }
  }
}

// A worker held up by its chunk (a group with a move from x = 777 waits
// 20 ms first): the caller, waiting for that chunk, converts the chunks
// submitted after it itself, and they are written after it, in order.
ManyResult slowAt777(const Move* moves, std::size_t count, Angles* results) {
  for (std::size_t i = 0; i < count; ++i) {
    if (moves[i].startPoint.x == 777) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return computeMany(moves, count, results);
}

TEST(BatchStream, ChunksConvertedByTheWaitingCallerKeepTheirPlace) {
  // Some 400 lines a chunk: line 777 is in the second chunk, the first one
  // a worker takes; every 97th line is rejected, so that messages travel
  // with the chunks too.
  std::string input;
  for (int line = 1; line <= 6000; ++line) {
    input += line % 97 == 0 ? "x y\n"
                            : std::to_string(line) + " " + std::to_string(line % 7) + " 0 " +
                                  std::to_string(line + 1) + " 3 4\n";
  }
  for (const bool atOffsets : {false, true}) {
    StreamRun want{};
    for (const std::size_t jobs : {std::size_t{1}, std::size_t{2}, std::size_t{8}}) {
      SCOPED_TRACE("jobs " + std::to_string(jobs) + (atOffsets ? ", at offsets" : ", in turn"));
      BatchOptions options;
      options.jobs = jobs;
      options.chunkSize = kMinChunkSize;
      options.engine = &slowAt777;
      const StreamRun got = runStream(options, {{"moves", input}}, atOffsets, 3, 5000);
      if (jobs == 1) {
        want = got;
        ASSERT_EQ(linesIn(want.output), 6000u);
        continue;
      }
      EXPECT_EQ(got.status, want.status);
      EXPECT_TRUE(got.output == want.output) << "standard output differs";
      EXPECT_EQ(got.messages, want.messages);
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

// Memory that runs out on a worker, while a chunk is converted: the lines of
// the chunks before it are written, whole, then one message, status 2, and
// nothing more is read; the bytes are those of one job.
TEST(BatchStream, MemoryThatRunsOutWhileConvertingEndsTheRunAfterTheLinesBefore) {
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += i == 12500 ? "999 0 0 3 4 0\n" : "0 0 0 3 4 0\n";
  std::string oneJob;
  for (const std::size_t jobs : kJobCounts) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    CollectingOutput output;
    CollectingOutput messages;
    FloatingPointScope fpu;
    BatchOptions options;
    options.jobs = jobs;
    options.engine = outOfMemoryAt999;
    BatchStream stream(options, output, messages);
    stream.beginInput("a");
    reference::StringAtOffsets positional(lines);
    // Reading reached the failing chunk's end on one job; several may have
    // read ahead.
    const std::uint64_t reached = stream.readPositional(positional, 0, lines.size());
    if (jobs == 1) {
      EXPECT_LT(reached, lines.size());
    }
    stream.endInput();
    EXPECT_TRUE(stream.stopped());
    EXPECT_EQ(stream.finish(), 2);
    EXPECT_EQ(messages.bytes, "angles-batch: out of memory\n");
    // Whole lines of a, at least its first two chunks, none past the failure.
    expectCopiesOf(output.bytes, kLine345, 2 * kChunkSize / 12 - 1, 12500);
    if (oneJob.empty()) {
      oneJob = output.bytes;
    } else {
      EXPECT_TRUE(output.bytes == oneJob) << "not the bytes of one job";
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

}  // namespace
}  // namespace angles::stream
