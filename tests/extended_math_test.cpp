// The extended-precision functions, bit for bit: the values they are defined
// to give, so that a wrong precision, rounding mode or order of rounded steps
// shows as a differing last bit. (extended_math_oracle_test.cpp re-derives
// the constants and bounds the rest against MPFR.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "failure_classes.h"
#include "src/angles/wide/compiler_support.h"
#include "test_fpu.h"

namespace angles {
namespace {

using namespace values;

// n / d rounded once under the program's word, as the unit divides: the
// same value as the literal n/d would be, on either unit.
Extended quotient(std::int64_t n, std::int64_t d) {
  return unit::divide(unit::fromInt64(n), unit::fromInt64(d));
}

class ExtendedMath : public testing::Test {
 protected:
  FloatingPointScope fpu_;
};

TEST_F(ExtendedMath, ControlWordAfterInit) {
  EXPECT_EQ(currentControlWord(), 0x1332);
  // The raw word as the x87's FNSTCW shows it: reserved bit 6 reads as 1,
  // the other reserved bits as 0; the software model reads back the same.
  EXPECT_EQ(unit::readControlWord(), 0x1372);
}

TEST_F(ExtendedMath, ExactValues) {
  struct Row {
    const char* what;
    Extended got, want;
  };
  const Row rows[] = {
      {"arcCosine(0) is half pi", arcCosine(kZero), kHalfPi},
      {"arcCosine(-1) is pi", arcCosine(kMinusOne), kPi},
      {"arcCosine(1) is +0", arcCosine(kOne), kZero},
      {"arcSine(1) is half pi", arcSine(kOne), kHalfPi},
      {"arcSine(-1) is -half pi", arcSine(kMinusOne), kMinusHalfPi},
      {"arcSine(0) is +0", arcSine(kZero), kZero},
      // the unrounded product lies 0.17 ulp above 90
      {"degrees of half pi", radiansToDegrees(kHalfPi), k90},
      {"degrees of pi", radiansToDegrees(kPi), k180},
      {"degrees of 0", radiansToDegrees(kZero), kZero},
      // quotient first, then product: ...0B; 7 * 180 / pi would give ...0A
      {"degrees of 7", radiansToDegrees(k7), bits(0x4007, 0xC88904B8BA4DC60Bu)},
  };
  for (const Row& row : rows) EXPECT_EQ(row.got, row.want) << row.what;
}

TEST_F(ExtendedMath, WholeDegreesOfSpecialArguments) {
  struct Row {
    Extended x;
    std::int64_t degrees;
  };
  // +-0.5 take the second formula (|x| = 0.5 is not below 0.5).
  const Row rows[] = {{kZero, 90}, {kOne, 0}, {kMinusOne, 180}, {kHalf, 60}, {kMinusHalf, 120}};
  for (const Row& row : rows) {
    SCOPED_TRACE(hexBits(row.x));
    EXPECT_EQ(truncateToInteger(radiansToDegrees(arcCosine(row.x))), row.degrees);
  }
}

// |x| = 0.5 belongs to the second formula. The two formulas differ in the
// last bit there, so composing each from the unit's own steps (its arctangent
// is the processor's, so no fixed pattern would do) tells which one ran.
TEST_F(ExtendedMath, HalfTakesTheSecondFormula) {
  for (const Extended x : {kHalf, kMinusHalf}) {
    SCOPED_TRACE(hexBits(x));
    const Extended first = unit::arcTangentOverOne(
        unit::divide(x, unit::squareRoot(unit::subtract(kOne, unit::multiply(x, x)))));
    const Extended root =
        unit::squareRoot(unit::subtract(unit::divide(kOne, unit::multiply(x, x)), kOne));  // sqrt 3
    const Extended second = unit::multiply(unit::subtract(kHalfPi, unit::arcTangentOverOne(root)),
                                           unit::fromInt64(x == kHalf ? 1 : -1));
    EXPECT_EQ(arcSine(x), second);
    EXPECT_NE(arcSine(x), first);
  }
}

TEST_F(ExtendedMath, ArgumentsAboveOneFail) {
  for (const Extended x : {kOnePlusUlp, kMinusOnePlusUlp, bits(0x4000, 0x8000000000000000u),
                           bits(0x7FFE, 0x8000000000000000u) /* huge */}) {
    SCOPED_TRACE(hexBits(x));
    for (auto* function : {arcSine, arcCosine}) {
      try {
        function(x);
        ADD_FAILURE() << "no failure raised";
      } catch (const EMathError& failure) {
        // caught through a base class: the hierarchy is part of the contract
        EXPECT_STREQ(failure.className(), "einvalidargument");
        EXPECT_STREQ(failure.message(), "Invalid argument");
        EXPECT_NE(dynamic_cast<const einvalidargument*>(&failure), nullptr);
        EXPECT_NE(dynamic_cast<const EExternal*>(&failure), nullptr);
        EXPECT_NE(dynamic_cast<const Exception*>(&failure), nullptr);
        // A point in the caller, or 0 where the compiler cannot name one.
        EXPECT_EQ(failure.raiseAddress() != 0, compiler::kHasReturnAddress);
      }
    }
  }
}

// Each class: its name and message as a report shows them, the address it
// was raised at, and caught through every base class.
TEST_F(ExtendedMath, FailureClasses) {
  for (const FailureClass& failure : kFailureClasses) {
    SCOPED_TRACE(failure.className);
    try {
      failure.raise(0x12345678);
      ADD_FAILURE() << "not raised";
    } catch (const EMathError& caught) {
      EXPECT_STREQ(caught.className(), failure.className);
      EXPECT_STREQ(caught.message(), failure.message);
      EXPECT_STREQ(caught.what(), failure.message);
      EXPECT_EQ(caught.raiseAddress(), 0x12345678u);
      EXPECT_NE(dynamic_cast<const EExternal*>(&caught), nullptr);
      EXPECT_NE(dynamic_cast<const Exception*>(&caught), nullptr);
      EXPECT_NE(dynamic_cast<const std::exception*>(&caught), nullptr);
    }
  }
  // Every class is a different one.
  for (const FailureClass& a : kFailureClasses) {
    for (const FailureClass& b : kFailureClasses) {
      if (&a == &b) continue;
      try {
        a.raise(0);
      } catch (const Exception& caught) {
        EXPECT_FALSE(b.matches(caught)) << a.className << " taken for " << b.className;
      }
    }
  }
}

TEST_F(ExtendedMath, TruncationRoundsTowardZeroAndRestoresTheWord) {
  struct Row {
    std::int64_t numerator, denominator;
    std::int64_t want;
  };
  const Row rows[] = {{-3, 4, 0},          {3, 4, 0},
                      {359, 4, 89},        {-359, 4, -89},
                      {179999, 1000, 179}, {1, 2, 0},
                      {3, 2, 1},           {5, 2, 2},
                      {-5, 2, -2},         {std::int64_t{1} << 62, 1, std::int64_t{1} << 62}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.numerator) + "/" + std::to_string(row.denominator));
    EXPECT_EQ(truncateToInteger(quotient(row.numerator, row.denominator)), row.want);
    EXPECT_EQ(currentControlWord(), 0x1332);
  }
}

// The word is restored, not rebuilt: a caller's own word survives too.
TEST_F(ExtendedMath, TruncationRestoresAnyWord) {
  for (const std::uint16_t word :
       {std::uint16_t{0x037F}, std::uint16_t{0x027F}, std::uint16_t{0x1B3F}}) {
    unit::resetEnvironment(word);
    EXPECT_EQ(truncateToInteger(bits(0xC005, 0xB380000000000000u) /* -89.75 */), -89);
    EXPECT_EQ(currentControlWord(), word & 0x1F3F);
  }
}

// Whatever word the process started with (a Windows runtime may start in
// 53-bit precision, others round differently), init puts the whole word in
// force and the digits come out the same.
TEST_F(ExtendedMath, InitFromAnyStartingWord) {
  for (const std::uint16_t word :
       {std::uint16_t{0x037F}, std::uint16_t{0x027F}, std::uint16_t{0x007F}, std::uint16_t{0x0F7F},
        std::uint16_t{0x077F}}) {
    SCOPED_TRACE(word);
    unit::resetEnvironment(word);
    initFloatingPointControl();
    EXPECT_EQ(currentControlWord(), 0x1332);
    EXPECT_EQ(radiansToDegrees(k7), bits(0x4007, 0xC88904B8BA4DC60Bu));
    EXPECT_EQ(arcCosine(kMinusOne), kPi);
  }
}

// Under 53-bit precision the same steps give other bits: the test above
// would notice a missing precision field.
TEST_F(ExtendedMath, PrecisionFieldMatters) {
  unit::resetEnvironment(0x027F);
  EXPECT_NE(radiansToDegrees(k7), bits(0x4007, 0xC88904B8BA4DC60Bu));
}

// An exception flag left pending by earlier masked work must not trap when
// init unmasks invalid operation: init clears the flags first.
TEST_F(ExtendedMath, InitClearsPendingFlags) {
  unit::resetEnvironment(0x037F);       // everything masked
  volatile std::uint64_t zeroBits = 0;  // not foldable: the division runs
  const Extended zero = bits(0, zeroBits);
  const Extended nan = unit::divide(zero, zero);  // sets the invalid-operation flag
  EXPECT_EQ(nan, bits(0xFFFF, 0xC000000000000000u));
  initFloatingPointControl();  // the x87 would trap at its wait without the clear
#if ANGLES_UNIT_SOFTWARE
  EXPECT_EQ(unit::readStatusFlags(), 0);  // the model's flags are cleared as well
#endif
  EXPECT_EQ(arcCosine(kOne), kZero);
}

}  // namespace
}  // namespace angles
