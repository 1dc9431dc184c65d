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
#include <cstdlib>
#include <string>

#include "unit_cases.h"
#include "x87_reference.h"

namespace unitcases {
namespace {

std::uint64_t environmentNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 0) : fallback;
}

class AgainstTheX87 : public testing::TestWithParam<Operation> {};

TEST_P(AgainstTheX87, EveryFieldBitForBit) {
  const Operation operation = GetParam();
  const std::uint64_t pairs =
      operation == Operation::kLoadPi ? 1 : environmentNumber("ANGLES_DIFFERENTIAL_PAIRS", 200000);
  const std::uint64_t seed = environmentNumber("ANGLES_DIFFERENTIAL_SEED", 0x5EED0007u);
  Generator generator(seed * 31 + static_cast<std::uint64_t>(operation), operation);
  std::uint64_t masked = 0;
  std::uint64_t trapping = 0;
  int failures = 0;
  for (std::uint64_t i = 0; i < pairs && failures < 20; ++i) {
    Case c = generator.next();
    for (int mode = 0; mode < kModeCount; ++mode) {
      c.control = maskedWord(mode);
      const Outcome want = runX87(c);
      const Outcome got = runModel(c);
      ++masked;
      if (!(got == want)) {
        ADD_FAILURE() << describe(c) << "\n  x87   " << describe(want) << "\n  model "
                      << describe(got);
        ++failures;
        continue;
      }
      c.control = trappingWord(mode);
      Outcome value{};
      const unsigned raised = modelFailure(c, value);
      ++trapping;
      const unsigned expected = expectedFailure(want.flags);
      const bool sameValue = value.signExponent == want.signExponent && value.bits == want.bits;
      if (raised != expected || (raised == 0 && !sameValue)) {
        ADD_FAILURE() << describe(c) << "\n  x87 flags " << want.flags << ", failure expected "
                      << expected << ", model raised " << raised;
        ++failures;
      }
    }
  }
  std::printf("%s: %llu masked cases, %llu trapping cases\n", name(operation),
              static_cast<unsigned long long>(masked), static_cast<unsigned long long>(trapping));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, AgainstTheX87,
    testing::Values(Operation::kAdd, Operation::kSubtract, Operation::kMultiply, Operation::kDivide,
                    Operation::kSquareRoot, Operation::kFromInt64, Operation::kConvertToNearest,
                    Operation::kConvertTowardZero, Operation::kLoadPi, Operation::kMagnitudeAtMost,
                    Operation::kMagnitudeBelow, Operation::kIsNegative),
    [](const testing::TestParamInfo<Operation>& param) { return std::string(name(param.param)); });

}  // namespace
}  // namespace unitcases
