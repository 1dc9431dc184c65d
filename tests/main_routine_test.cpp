// The main routine in-process: its three ends (nothing, the result line, the
// report of a numeric failure), and that only the first six arguments are
// read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collecting_output.h"
#include "failure_classes.h"
#include "src/app/main_routine.h"
#include "test_fpu.h"

namespace angles::app {
namespace {

struct Outcome {
  int status;
  std::string output;
};

Outcome runWith(const std::vector<const char*>& arguments, AngleFunction angles = computeAngles) {
  CollectingOutput out;
  FloatingPointScope fpu;
  const int status = runMainRoutine(arguments.size(), arguments.data(), out, angles);
  return {status, out.bytes};
}

TEST(MainRoutine, Ends) {
  struct Row {
    std::vector<const char*> arguments;
    const char* output;
  };
  const Row rows[] = {
      {{}, ""},
      {{"0", "0", "0", "3", "4"}, ""},
      {{"0", "0", "0", "3", "4", "0"}, "[0,0,0] => [3,4,0]: uX=45 uY=90\r\n"},
      {{"0", "0", "0", "3", "4", "0", "junk", nullptr}, "[0,0,0] => [3,4,0]: uX=45 uY=90\r\n"},
      {{"0", "zero", "0", "3", "4", "0"}, ""},
      {{"0", "0", "0", "3", "4", "0 "}, ""},
      {{"+5", "0x1f", "-0", "0", "0", "0"}, "[5,31,0] => [0,0,0]: uX=225 uY=270\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments.size());
    const Outcome got = runWith(row.arguments);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.output, row.output);
  }
}

// The first rejected argument ends the run: what follows it is not read. A
// null pointer there would crash a routine that looked.
TEST(MainRoutine, StopsAtTheFirstRejectedArgument) {
  const Outcome got = runWith({"1", "bad", nullptr, nullptr, nullptr, nullptr});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.output, "");
}

// An output that refuses every write: the run ends as it would have, status 0.
TEST(MainRoutine, IgnoresWriteFailures) {
  for (const WriteOutcome refusal : {WriteOutcome::brokenPipe, WriteOutcome::failed}) {
    SCOPED_TRACE(static_cast<int>(refusal));
    CollectingOutput out;
    out.acceptWrites = 0;
    out.refusal = {refusal, "No space left on device"};
    const std::vector<const char*> arguments = {"0", "0", "0", "3", "4", "0"};
    FloatingPointScope fpu;
    EXPECT_EQ(runMainRoutine(arguments.size(), arguments.data(), out), 0);
    EXPECT_EQ(out.bytes, "");
  }
}

// The failure the computation raises in NumericFailureGetsItsReport.
const FailureClass* gRaised = nullptr;

Angles failingAngles(Point /*startPoint*/, Point /*endPoint*/) {
  gRaised->raise(0x00401A2B);
  return {};
}

// A failure that escapes the computation: its report, in the bytes the
// report's layout gives (addresses in eight upper-case digits, CR LF), no
// result line, and status 217, whatever its class.
TEST(MainRoutine, NumericFailureGetsItsReport) {
  for (const FailureClass& failure : kFailureClasses) {
    SCOPED_TRACE(failure.className);
    gRaised = &failure;
    const Outcome got = runWith({"0", "0", "0", "3", "4", "0"}, failingAngles);
    EXPECT_EQ(got.status, 217);
    EXPECT_EQ(got.output, std::string("An unhandled exception occurred at $00401A2B :\r\n") +
                              failure.className + " : " + failure.message +
                              "\r\n"
                              "  $00401A2B\r\n"
                              "\r\n");
  }
  gRaised = nullptr;
}

}  // namespace
}  // namespace angles::app
