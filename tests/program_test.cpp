// End to end: the built program as a process, with exact bytes on standard
// output, an empty standard error and the exit status.
//
//   program_test <command...>    e.g. program_test ./angles
//                                     program_test wine angles.exe
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"
#include "test_command.h"

namespace {

std::vector<std::string> gCommand;
bool gWindows = false;  // the command line passes through one string

struct Row {
  std::vector<std::string> arguments;
  std::string output;
  // Bytes 1..32 other than blank and tab separate arguments where the command
  // line is one string; such rows mean something else there.
  bool splitArguments = true;
};

const std::string kLine345 = "[0,0,0] => [3,4,0]: uX=45 uY=90\r\n";

std::vector<Row> rows() {
  // The longest single argument: 128 KiB with its NUL on Linux; a Windows
  // command line holds at most 32767 characters in all.
  const std::size_t kLongest = gWindows ? 32000 : 128 * 1024 - 1;
  std::vector<Row> r = {
      // the examples
      {{"0", "0", "0", "3", "4", "0"}, kLine345},
      {{"1", "2", "3", "1", "2", "3"}, "[1,2,3] => [1,2,3]: uX=0 uY=0\r\n"},
      {{"0", "0", "0", "1", "1", "1"}, "[0,0,0] => [1,1,1]: uX=44 uY=44\r\n"},
      {{"+1", "0x2", "$3", "-1", "%10", "&7"}, "[1,2,3] => [-1,2,7]: uX=0 uY=334\r\n"},
      {{"10", "-3", "7", "7", "1", "4"}, "[10,-3,7] => [7,1,4]: uX=36 uY=225\r\n"},
      {{"0", "0", "0", "-1", "-1", "52"}, "[0,0,0] => [-1,-1,52]: uX=180 uY=360\r\n"},
      {{"0", "0", "0", "-2", "-5", "0"}, "[0,0,0] => [-2,-5,0]: uX=225 uY=270\r\n"},
      {{"-2147483648", "0", "0", "$80000000", "0", "0"},
       "[-2147483648,0,0] => [-2147483648,0,0]: uX=0 uY=0\r\n"},
      {{"+5", "0x1f", "-0", "+5", "0x1f", "-0"}, "[5,31,0] => [5,31,0]: uX=0 uY=0\r\n"},
      // beyond the small domain: the true move, never a trap
      {{"0", "0", "0", "200", "0", "0"}, "[0,0,0] => [200,0,0]: uX=0 uY=90\r\n"},
      {{"0", "0", "0", "1351", "0", "780"}, "[0,0,0] => [1351,0,780]: uX=0 uY=60\r\n"},
      {{"-2147483648", "-2147483648", "-2147483648", "2147483647", "2147483647", "2147483647"},
       "[-2147483648,-2147483648,-2147483648] => [2147483647,2147483647,2147483647]: "
       "uX=44 uY=44\r\n"},
      {{"2147483647", "-2147483648", "2147483647", "-2147483648", "2147483647", "-2147483648"},
       "[2147483647,-2147483648,2147483647] => [-2147483648,2147483647,-2147483648]: "
       "uX=45 uY=225\r\n"},
      // too few arguments
      {{}, ""},
      {{"0", "0", "0", "3", "4"}, ""},
      // seven or more: the first six count, whatever follows
      {{"0", "0", "0", "3", "4", "0", "not-a-number"}, kLine345},
      {{"0", "0", "0", "3", "4", "0", "1", "2", "3", "4", "5", "6"}, kLine345},
      // a rejected argument: nothing written, status 0
      {{"0", "x", "0", "3", "4", "0"}, ""},
      {{"0", "0", "0", "3", "4", "0 "}, ""},
      {{"0", "", "0", "3", "4", "0"}, ""},
      {{"0", "0", "0", "3", "4", "2147483648"}, ""},
      {{"\xFF", "0", "0", "3", "4", "0"}, ""},
      // blanks before the sign are accepted
      {{"  7", "\t0", "0", "3", "4", "0"}, "[7,0,0] => [3,4,0]: uX=0 uY=270\r\n"},
      // the length limit
      {{std::string(254, '0') + "1", "0", "0", "3", "4", "0"},
       "[1,0,0] => [3,4,0]: uX=45 uY=90\r\n"},
      {{std::string(255, '0') + "1", "0", "0", "3", "4", "0"}, ""},
      {{"0", "0", "0", "3", "4", "0", std::string(kLongest, 'z')}, kLine345},
      {{std::string(kLongest, '1'), "0", "0", "3", "4", "0"}, ""},
      // control bytes are not blanks (where arguments arrive split)
      {{"\r7", "0", "0", "3", "4", "0"}, "", false},
      {{"7\n", "0", "0", "3", "4", "0"}, "", false},
  };
  return r;
}

TEST(Program, Table) {
  for (const Row& row : rows()) {
    if (gWindows && !row.splitArguments) continue;
    std::string shown;
    for (const std::string& a : row.arguments)
      shown += (a.size() > 40 ? a.substr(0, 40) + "..." : a) + " ";
    SCOPED_TRACE(testing::PrintToString(shown));
    const testprocess::Result got = testprocess::run(gCommand, row.arguments);
    EXPECT_EQ(got.signal, 0);
    EXPECT_EQ(got.exitStatus, 0);
    EXPECT_EQ(got.standardOutput, row.output);
    EXPECT_EQ(got.standardError, "");
  }
}

// A standard output that cannot be written is ignored: status 0, no signal,
// nothing on standard error.
TEST(Program, UnwritableStandardOutput) {
  using testprocess::StandardOutput;
  for (const StandardOutput how :
       {StandardOutput::closed, StandardOutput::full, StandardOutput::brokenPipe}) {
    SCOPED_TRACE(static_cast<int>(how));
    const testprocess::Result got = testprocess::run(gCommand, {"0", "0", "0", "3", "4", "0"}, how);
    EXPECT_EQ(got.signal, 0);
    EXPECT_EQ(got.exitStatus, 0);
    EXPECT_EQ(got.standardError, "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testprocess::TestCommand arguments;
  if (!testprocess::readTestCommand(argc, argv, {}, "program_test [--windows] <command...>",
                                    arguments)) {
    return 2;
  }
  gCommand = arguments.command;
  gWindows = arguments.windows;
  return RUN_ALL_TESTS();
}
