// The software model's own state and failures, on every CPU: the control
// word as the x87's FNSTCW shows it, one environment per thread, the flags
// and their reset, the truncation's save and restore, and the failure each
// unmasked exception raises. (Its arithmetic is proven against the x87 by
// soft_unit_differential_test and, without one, soft_unit_vectors_test.)
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "angles/extended_math.h"
#include "convert_to_nearest.h"
#include "failure_classes.h"
#include "src/angles/unit/soft/extended_unit_soft.h"
#include "src/angles/wide/compiler_support.h"

namespace angles::soft {
namespace {

using unitprobes::convertToNearest;

constexpr Extended kOne = Extended::fromBits(0x3FFF, 0x8000000000000000u);
constexpr Extended kZero = Extended::fromBits(0x0000, 0);
constexpr Extended kLargest = Extended::fromBits(0x7FFE, 0xFFFFFFFFFFFFFFFFu);

class SoftUnit : public testing::Test {
 protected:
  void TearDown() override { resetEnvironment(0x037F); }
};

// Values read back from the x87 after FLDCW: the reserved bits 7 and 13..15
// read as zero, bit 6 as one, whatever was loaded.
TEST_F(SoftUnit, ControlWordReadsBackAsTheX87s) {
  struct Row {
    std::uint16_t loaded, read;
  };
  const Row rows[] = {{0x003F, 0x007F}, {0xFFFF, 0x1F7F}, {0x1332, 0x1372},
                      {0x037F, 0x037F}, {0xE0FF, 0x007F}, {0x0000, 0x0040}};
  for (const Row& row : rows) {
    resetEnvironment(row.loaded);
    EXPECT_EQ(readControlWord(), row.read) << std::hex << row.loaded;
  }
}

// Each thread has its own unit, starting in the state after FNINIT.
TEST_F(SoftUnit, EachThreadHasItsOwnEnvironment) {
  resetEnvironment(0x1332);
  (void)divide(kOne, fromInt64(3));  // inexact
  std::uint16_t otherWord = 0;
  std::uint16_t otherFlags = 0xFFFF;
  std::thread other([&] {
    otherWord = readControlWord();
    otherFlags = readStatusFlags();
    resetEnvironment(0x0000);
  });
  other.join();
  EXPECT_EQ(otherWord, 0x037F);
  EXPECT_EQ(otherFlags, 0);
  EXPECT_EQ(readControlWord(), 0x1372);
  EXPECT_EQ(readStatusFlags(), kFlagInexact);
}

TEST_F(SoftUnit, FlagsAccumulateUntilReset) {
  resetEnvironment(0x037F);
  (void)divide(kOne, kZero);                        // zero divide
  (void)multiply(kLargest, kLargest);               // overflow, inexact
  (void)squareRoot(Extended::fromBits(0x0000, 1));  // denormal operand
  EXPECT_EQ(readStatusFlags(), kFlagZeroDivide | kFlagOverflow | kFlagInexact | kFlagDenormal);
  resetEnvironment(0x037F);
  EXPECT_EQ(readStatusFlags(), 0);
}

TEST_F(SoftUnit, TruncationRestoresTheWord) {
  resetEnvironment(0x0B3F);  // round up, 53 bits
  const Extended minusSevenHalves = divide(fromInt64(-7), fromInt64(2));
  EXPECT_EQ(convertTowardZero(minusSevenHalves), -3);
  EXPECT_EQ(readControlWord(), 0x0B7F);
  EXPECT_EQ(convertToNearest(minusSevenHalves), -3);  // rounding up, in force again
}

// Under the program's word each unmasked exception throws its failure,
// raised at a return address in the caller; nothing is delivered.
TEST_F(SoftUnit, UnmaskedExceptionsThrow) {
  struct Row {
    const char* what;
    void (*operation)();
    const FailureClass& failure;
  };
  const FailureClass& invalidOp = kFailureClasses[1];
  const FailureClass& zeroDivide = kFailureClasses[2];
  const FailureClass& overflow = kFailureClasses[3];
  const Row rows[] = {
      {"square root of -1", [] { (void)squareRoot(fromInt64(-1)); }, invalidOp},
      {"1 / 0", [] { (void)divide(kOne, kZero); }, zeroDivide},
      {"the largest value squared", [] { (void)multiply(kLargest, kLargest); }, overflow},
      {"2^63 to an integer",
       [] { (void)convertToNearest(Extended::fromBits(0x403E, 0x8000000000000000u)); }, invalidOp},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    resetEnvironment(0x1332);
    try {
      row.operation();
      ADD_FAILURE() << "no failure";
    } catch (const Exception& failure) {
      EXPECT_TRUE(row.failure.matches(failure)) << failure.className();
      EXPECT_STREQ(failure.className(), row.failure.className);
      EXPECT_STREQ(failure.message(), row.failure.message);
      // A point in the caller, where the compiler can name one.
      EXPECT_EQ(failure.raiseAddress() != 0, compiler::kHasReturnAddress);
    }
  }
  resetEnvironment(0x1332);
  EXPECT_EQ(convertToNearest(fromInt64(INT64_MIN)), INT64_MIN);  // in range, unlike 2^63
}

}  // namespace
}  // namespace angles::soft
