// The software model of the extended unit against the x87 itself, case by
// case: every operation under every precision and rounding field, with all 80
// bits (or the integer, or the truth value) and the six flags compared with
// every exception masked, and, under the program's unmasking of invalid
// operation, zero divide and overflow, the model's failure compared with the
// one the x87's flags call for.
//
// The fixed level runs in the test command. A longer run:
//   ANGLES_DIFFERENTIAL_PAIRS=<operand sets per operation>  (default 200000)
//   ANGLES_DIFFERENTIAL_SEED=<seed>
// Each operand set runs under all 16 fields, masked and trapping. The
// sanitizer and coverage presets run a smaller level (their test presets set
// ANGLES_DIFFERENTIAL_PAIRS): they look for memory and coverage faults, not
// for rounding cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "unit_cases.h"
#include "x87_reference.h"

namespace unitcases {
namespace {

class AgainstTheX87 : public testing::TestWithParam<Operation> {};

TEST_P(AgainstTheX87, EveryFieldBitForBit) {
  const Operation operation = GetParam();
  const std::uint64_t pairs = differentialPairs(operation);
  Generator generator(differentialSeed(operation), operation);
  std::uint64_t cases = 0;
  int failures = 0;
  for (std::uint64_t i = 0; i < pairs && failures < 20; ++i) {
    Case c = generator.next();
    for (int mode = 0; mode < kModeCount; ++mode) {
      c.control = maskedWord(mode);
      const std::string differs = disagreement(c, runX87(c));
      ++cases;
      if (!differs.empty()) {
        ADD_FAILURE() << describe(c) << "\n" << differs;
        ++failures;
      }
    }
  }
  std::printf("%s: %llu cases, each masked and trapping\n", name(operation),
              static_cast<unsigned long long>(cases));
}

// The signs of zero results and of zero operands, where a random operand
// rarely lands: every case, under every field. The x87 itself is held to
// the standard's rules for the sign, so that the vectors written from it
// carry the right zeros.
TEST(AgainstTheX87Zeros, SignedZerosUnderEveryField) {
  int failures = 0;
  for (const Case& c : signedZeroCases()) {
    if (failures >= 20) break;
    const Outcome x87 = runX87(c);
    const std::uint16_t zero = zeroIsNegative(c) ? 0x8000 : 0x0000;
    if (x87.signExponent != zero || x87.bits != 0) {
      ADD_FAILURE() << describe(c) << "\n  x87 " << describe(x87) << ", a zero of sign "
                    << (zero != 0 ? "-" : "+") << " expected";
      ++failures;
    }
    const std::string differs = disagreement(c, x87);
    if (!differs.empty()) {
      ADD_FAILURE() << describe(c) << "\n" << differs;
      ++failures;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, AgainstTheX87, testing::ValuesIn(kEveryOperation),
                         [](const testing::TestParamInfo<Operation>& param) {
                           return std::string(name(param.param));
                         });

}  // namespace
}  // namespace unitcases
