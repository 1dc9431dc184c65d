// The trap safety net, end to end: the probe traps (or, with the software
// unit, throws), and the process writes the failure's report to standard
// output and ends with status 217.
//
//   trap_report_test <command...>    e.g. trap_report_test ./trap_probe
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"
#include "src/angles/wide/compiler_support.h"
#include "test_command.h"

namespace {

std::vector<std::string> gCommand;

// The probe provokes each unmasked exception; each ends in its own report.
TEST(TrapReport, EachUnmaskedExceptionEndsWithItsReport) {
  struct Row {
    const char* probe;
    const char* classAndMessage;
  };
  const Row rows[] = {
      {"invalid", "EInvalidOp : Invalid floating point operation"},
      {"zero-divide", "EDivisionByZero : Floating point division by zero"},
      {"overflow", "EFloatOverflow : Floating point overflow result"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.probe);
    std::vector<std::string> command = gCommand;
    command.emplace_back(row.probe);
    const testprocess::Result got = testprocess::run(command, {});
    EXPECT_EQ(got.signal, 0);
    EXPECT_EQ(got.exitStatus, 217);
    EXPECT_EQ(got.standardError, "");
    // The address, then the whole report around it.
    const std::string head = "An unhandled exception occurred at $";
    const std::string& out = got.standardOutput;
    ASSERT_EQ(out.compare(0, head.size(), head), 0) << testing::PrintToString(out);
    const std::size_t end = out.find(' ', head.size());
    ASSERT_NE(end, std::string::npos);
    const std::string address = out.substr(head.size(), end - head.size());
    EXPECT_GE(address.size(), 8u);
    EXPECT_EQ(address.find_first_not_of("0123456789ABCDEF"), std::string::npos) << address;
    // The software unit names the caller's return address, which a build
    // without the compiler's extensions cannot tell (it reports 0).
    if (angles::compiler::kHasReturnAddress) {
      EXPECT_NE(address.find_first_not_of('0'), std::string::npos) << address;
    }
    EXPECT_EQ(out, head + address + " :\r\n" + row.classAndMessage + "\r\n" + "  $" + address +
                       "\r\n" + "\r\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testprocess::TestCommand arguments;
  if (!testprocess::readTestCommand(argc, argv, {}, "trap_report_test <command...>", arguments)) {
    return 2;
  }
  gCommand = arguments.command;
  return RUN_ALL_TESTS();
}
