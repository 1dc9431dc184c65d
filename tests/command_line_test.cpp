// Splitting one command-line string into arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/platform/command_line.h"

namespace angles::platform {
namespace {

struct Row {
  std::string line;
  std::string programName;
  std::vector<std::string> arguments;
};

const std::vector<Row> kRows = {
    {"angles 0 0 0 3 4 0", "angles", {"0", "0", "0", "3", "4", "0"}},
    {"angles", "angles", {}},
    {"", "", {}},
    {"  \t angles   1\t\t2  ", "angles", {"1", "2"}},
    // every byte 1..32 separates outside quotes
    {"a\x01"
     "b\x1F"
     "c\rd\ne",
     "a",
     {"b", "c", "d", "e"}},
    // quotes toggle and are dropped; inside them blanks and tabs belong
    {"\"C:\\Program Files\\angles.exe\" \"1 2\"", "C:\\Program Files\\angles.exe", {"1 2"}},
    {"p \"a\tb\"", "p", {"a\tb"}},
    {"p a\"b c\"d", "p", {"ab cd"}},
    // two quotes in a row: both dropped, the state kept
    {"p a\"\"b", "p", {"ab"}},
    {"p \"a\"\"b c\"", "p", {"ab c"}},
    // "" alone is an empty argument, wherever it stands
    {"p \"\" 7", "p", {"", "7"}},
    {"p 7 \"\"", "p", {"7", ""}},
    {"p \"\"\"\"", "p", {""}},
    // an unterminated quote runs to the end
    {"p \"1 2", "p", {"1 2"}},
    // backslashes are ordinary, even before a quote
    {"p a\\\"b c\\\"", "p", {"a\\b c\\"}},
    {"p \\\\ \\", "p", {"\\\\", "\\"}},
    // bytes of 128 and up are ordinary, so is DEL
    {"p \xA0\xFF \x7F", "p", {"\xA0\xFF", "\x7F"}},
    // the string ends at a NUL
    {std::string("p 1\0 2", 6), "p", {"1"}},
};

TEST(SplitCommandLine, Table) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(testing::PrintToString(row.line));
    const CommandLine got = splitCommandLine(row.line);
    EXPECT_EQ(got.programName, row.programName);
    EXPECT_EQ(got.arguments, row.arguments);
  }
}

}  // namespace
}  // namespace angles::platform
