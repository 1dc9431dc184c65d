// The library's own x87 operations (angles::x87, what the x87 build computes
// with) against the x87 reference (each case's instruction in hand-written
// asm), on the cases that check the software model: every operation under
// every precision and rounding field, every operand class, all 80 bits (or the
// integer, or the truth value) and the six flags raised with every exception
// masked. The flags decide the rest: under the program's word the operation
// traps exactly when one of them is invalid operation, zero divide or
// overflow, so an unordered compare where the reference's is ordered shows
// here as a missing invalid-operation flag for a quiet NaN. The conversion
// under the rounding in force is the tests' own FISTP (convert_to_nearest.h),
// held to the reference too, since the word test reads the rounding with it.
//
// The level is the differential test's (ANGLES_DIFFERENTIAL_PAIRS, default
// 200000 operand sets per operation, ANGLES_DIFFERENTIAL_SEED).
#include <gtest/gtest.h>

#include <string>

#include "convert_to_nearest.h"
#include "src/angles/unit/x87/extended_unit_x87.h"
#include "unit_cases.h"
#include "x87_reference.h"

namespace unitcases {
namespace {

namespace x87 = angles::x87;

constexpr std::uint16_t kAllMasked = 0x037F;  // the state after FNINIT

x87::Extended onX87(Extended x) {
  return x87::Extended::fromBits(x.signExponent(), x.significand());
}

Outcome ofValue(x87::Extended x, unsigned flags) {
  return {x.signExponent(), x.significand(), flags};
}
Outcome ofInteger(std::int64_t x, unsigned flags) {
  return {0, static_cast<std::uint64_t>(x), flags};
}
Outcome ofTruth(bool x, unsigned flags) { return {0, x ? 1u : 0u, flags}; }

// The operation under the case's word; the flags are read right after it
// (both are volatile asm, so they stay in this order).
Outcome evaluate(const Case& c) {
  const x87::Extended a = onX87(c.a);
  const x87::Extended b = onX87(c.b);
  const auto flags = [] { return static_cast<unsigned>(x87::readStatusFlags()); };
  switch (c.operation) {
    case Operation::kAdd: {
      const x87::Extended r = x87::add(a, b);
      return ofValue(r, flags());
    }
    case Operation::kSubtract: {
      const x87::Extended r = x87::subtract(a, b);
      return ofValue(r, flags());
    }
    case Operation::kMultiply: {
      const x87::Extended r = x87::multiply(a, b);
      return ofValue(r, flags());
    }
    case Operation::kDivide: {
      const x87::Extended r = x87::divide(a, b);
      return ofValue(r, flags());
    }
    case Operation::kSquareRoot: {
      const x87::Extended r = x87::squareRoot(a);
      return ofValue(r, flags());
    }
    case Operation::kFromInt64: {
      const x87::Extended r = x87::fromInt64(c.integer);
      return ofValue(r, flags());
    }
    case Operation::kConvertToNearest: {
      const std::int64_t r = unitprobes::convertToNearest(a);
      return ofInteger(r, flags());
    }
    case Operation::kConvertTowardZero: {
      const std::uint16_t before = x87::readControlWord();
      const std::int64_t r = x87::convertTowardZero(a);
      const unsigned restored = x87::readControlWord() == before ? 0u : kModelWordNotRestored;
      return ofInteger(r, flags() | restored);
    }
    case Operation::kLoadPi: {
      const x87::Extended r = x87::loadPi();
      return ofValue(r, flags());
    }
    case Operation::kMagnitudeAtMost: {
      const bool r = x87::magnitudeAtMost(a, b);
      return ofTruth(r, flags());
    }
    case Operation::kMagnitudeBelow: {
      const bool r = x87::magnitudeBelow(a, b);
      return ofTruth(r, flags());
    }
    case Operation::kIsNegative: {
      const bool r = x87::isNegative(a);
      return ofTruth(r, flags());
    }
  }
  return {};
}

Outcome runWrapper(const Case& c) {
  x87::resetEnvironment(c.control);
  const Outcome outcome = evaluate(c);
  x87::resetEnvironment(kAllMasked);
  return outcome;
}

class LibraryAgainstTheX87 : public testing::TestWithParam<Operation> {};

TEST_P(LibraryAgainstTheX87, EveryFieldBitForBit) {
  const Operation operation = GetParam();
  const std::uint64_t pairs = differentialPairs(operation);
  Generator generator(differentialSeed(operation), operation);
  int failures = 0;
  for (std::uint64_t i = 0; i < pairs && failures < 20; ++i) {
    Case c = generator.next();
    for (int mode = 0; mode < kModeCount; ++mode) {
      c.control = maskedWord(mode);
      const Outcome want = runX87(c);
      const Outcome got = runWrapper(c);
      if (!(got == want)) {
        ADD_FAILURE() << describe(c) << "\n  reference " << describe(want) << "\n  library   "
                      << describe(got);
        ++failures;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, LibraryAgainstTheX87, testing::ValuesIn(kEveryOperation),
                         [](const testing::TestParamInfo<Operation>& param) {
                           return std::string(name(param.param));
                         });

}  // namespace
}  // namespace unitcases
