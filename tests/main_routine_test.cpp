// The main routine in-process: its three ends, and that only the first six
// arguments are read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/angles/main_routine.h"
#include "test_fpu.h"

namespace angles::app {
namespace {

struct Outcome {
  int status;
  std::string output;
};

Outcome runWith(const std::vector<const char*>& arguments) {
  Outcome result{-1, {}};
  const OutputSink sink{[](void* context, const char* bytes, std::size_t size) {
                          static_cast<std::string*>(context)->append(bytes, size);
                        },
                        &result.output};
  FloatingPointScope fpu;
  result.status = runMainRoutine(arguments.size(), arguments.data(), sink);
  return result;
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

}  // namespace
}  // namespace angles::app
