// The software model replays the x87's answers (tests/data/unit_vectors.txt,
// written on x86 by scripts/generate-unit-vectors.sh): on a CPU without an
// x87 this is the model's proof against the hardware. Each vector is checked
// with every exception masked (all 80 bits, or the integer, and the flags)
// and under the program's unmasking of invalid operation, zero divide and
// overflow (the failure the x87's flags call for, or the same result).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "unit_cases.h"

namespace unitcases {
namespace {

TEST(UnitVectors, TheModelGivesTheX87sAnswers) {
  std::ifstream in(ANGLES_UNIT_VECTORS);
  ASSERT_TRUE(in) << "cannot read " << ANGLES_UNIT_VECTORS;
  int perOperation[kOperationCount] = {};
  int failures = 0;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line) && failures < 20) {
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    Case c{};
    Outcome want{};
    ASSERT_TRUE(parseLine(line, c, want)) << "line " << lineNumber << ": " << line;
    ++perOperation[static_cast<int>(c.operation)];
    const std::string differs = disagreement(c, want);
    if (!differs.empty()) {
      ADD_FAILURE() << "line " << lineNumber << ": " << describe(c) << "\n" << differs;
      ++failures;
    }
  }
  // Every operation is there, so a truncated or empty file cannot pass.
  for (int i = 0; i < kOperationCount; ++i) {
    EXPECT_GE(perOperation[i], 16) << name(static_cast<Operation>(i));
  }
}

// The model's zeros by the standard's rules for their sign, on every CPU
// (the vectors above hold the same cases with the x87's answers).
TEST(UnitVectors, SignedZerosFollowTheRules) {
  int failures = 0;
  for (const Case& c : signedZeroCases()) {
    const Outcome got = runModel(c);
    const std::uint16_t zero = zeroIsNegative(c) ? 0x8000 : 0x0000;
    if ((got.signExponent != zero || got.bits != 0) && ++failures <= 20) {
      ADD_FAILURE() << describe(c) << "\n  model " << describe(got) << ", a zero of sign "
                    << (zero != 0 ? "-" : "+") << " expected";
    }
  }
}

}  // namespace
}  // namespace unitcases
