// The public scope of the floating-point environment: inside it the program's
// word and no pending flag; after it the caller's word and flags, on each
// thread its own; and the computation right from any number of threads at
// once. Under the build's unit (the x87, or the software model).
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "angles/direction_angles.h"
#include "angles/extended_math.h"
#include "angles/floating_point_scope.h"
#include "test_fpu.h"

namespace angles {
namespace {

constexpr std::uint16_t kInvalid = 0x01, kDenormal = 0x02, kZeroDivide = 0x04, kOverflow = 0x08,
                        kUnderflow = 0x10, kInexact = 0x20;

// The word as the unit reads it back: bit 6 reads as 1 on the x87 and on the
// model alike.
constexpr std::uint16_t readBack(std::uint16_t word) {
  return static_cast<std::uint16_t>(word | 0x0040);
}

// Raises the flags `wanted` (masked exceptions only) through the unit's own
// operations, so that they are pending as a caller's computation leaves them.
// Overflow and underflow come with inexact, as their results are rounded.
void raise(std::uint16_t wanted) {
  using namespace values;
  constexpr Extended kThree = bits(0x4000, 0xC000000000000000u);
  constexpr Extended kDenormalValue = bits(0x0000, 0x4000000000000000u);  // exact at 24 bits
  constexpr Extended kLargest = bits(0x7FFE, 0xFFFFFFFFFFFFFFFFu);
  constexpr Extended kSmallestNormal = bits(0x0001, 0x8000000000000000u);
  if ((wanted & kInexact) != 0) unit::divide(kOne, kThree);
  if ((wanted & kDenormal) != 0) unit::multiply(kDenormalValue, kOne);
  if ((wanted & kZeroDivide) != 0) unit::divide(kOne, kZero);
  if ((wanted & kInvalid) != 0) unit::squareRoot(kMinusOne);
  if ((wanted & kOverflow) != 0) unit::multiply(kLargest, kLargest);
  if ((wanted & kUnderflow) != 0) unit::divide(kSmallestNormal, kThree);
}

struct Environment {
  std::uint16_t control;
  std::uint16_t flags;
  friend bool operator==(Environment a, Environment b) {
    return a.control == b.control && a.flags == b.flags;
  }
};
std::ostream& operator<<(std::ostream& os, Environment e) {
  return os << "word " << std::hex << e.control << " flags " << e.flags << std::dec;
}
Environment current() { return {unit::readControlWord(), unit::readStatusFlags()}; }

// A caller's environment: its word, loaded, and the flags it has raised.
Environment enter(std::uint16_t word, std::uint16_t flags) {
  unit::resetEnvironment(word);
  raise(flags);
  return current();
}

class FloatingPointScopeTest : public testing::Test {
 protected:
  void TearDown() override { unit::resetEnvironment(0x037F); }
};

TEST_F(FloatingPointScopeTest, TheProgramsWordInsideTheCallersAfter) {
  // Different words (precision, rounding, masks, all masking what they raise)
  // and different flags.
  const struct {
    std::uint16_t word;
    std::uint16_t flags;
  } kCallers[] = {
      {0x037F, 0},
      {0x037F, kInexact},
      {0x0F7F, kDenormal | kInexact},
      {0x007E, kZeroDivide},  // invalid operation unmasked, none pending
      {0x0B3F, kInvalid | kOverflow | kInexact},
      {0x1332, kUnderflow | kInexact},  // the program's own word
  };
  for (const auto& caller : kCallers) {
    const Environment before = enter(caller.word, caller.flags);
    ASSERT_EQ(before.control, readBack(caller.word));
    ASSERT_EQ(before.flags, caller.flags);
    Environment inside{};
    {
      FloatingPointScope scope;
      inside = current();
      raise(kInexact | kDenormal);  // dropped when the scope ends
    }
    EXPECT_EQ(inside, (Environment{readBack(kControlWord), 0}));
    EXPECT_EQ(current(), before);
  }
}

TEST_F(FloatingPointScopeTest, NestedScopesEachGiveBackWhatTheyFound) {
  FloatingPointScope outer;
  raise(kInexact);
  {
    FloatingPointScope inner;
    EXPECT_EQ(current(), (Environment{readBack(kControlWord), 0}));
    raise(kDenormal);
  }
  EXPECT_EQ(current(), (Environment{readBack(kControlWord), kInexact}));
}

// A flag pending with its exception unmasked is a failure the caller's unit
// has already raised (the model) or still owes (the x87, at its next waiting
// instruction): the scope does not bring it back, on either unit; on the x87
// bringing it back would trap at the first waiting instruction after the scope.
TEST_F(FloatingPointScopeTest, AFlagWhoseExceptionIsUnmaskedIsNotGivenBack) {
#if ANGLES_UNIT_SOFTWARE
  unit::resetEnvironment(0x1332);
  EXPECT_THROW(raise(kInvalid), EInvalidOp);
#else
  // FLDCW does not wait: the invalid operation raised under the masked word
  // stays pending, unmasked, without a trap.
  unit::resetEnvironment(0x037F);
  raise(kInvalid);
  const std::uint16_t unmasked = 0x1332;
  __asm__ __volatile__("fldcw %0" : : "m"(unmasked) : "memory");
#endif
  // Nothing between here and the reset may wait on the x87.
  const Environment pending = current();
  { FloatingPointScope scope; }
  const Environment after = current();
  unit::resetEnvironment(0x037F);
  EXPECT_EQ(pending, (Environment{readBack(0x1332), kInvalid}));
  EXPECT_EQ(after, (Environment{readBack(0x1332), 0}));
}

// Moves spread over the grid: each thread computes all of them.
std::vector<std::pair<Point, Point>> moves() {
  std::vector<std::pair<Point, Point>> list;
  std::uint64_t state = 0x5C0BE5EEDu;
  const auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(state >> 41) - (1 << 22));
  };
  for (int i = 0; i < 400; ++i) {
    const Point start{next() % 200, next() % 200, next() % 200};
    const Point end{next(), next(), next()};
    list.push_back({start, end});
  }
  list.push_back({{0, 0, 0}, {3, 4, 0}});
  list.push_back({{0, 0, 0}, {-1, 0, 52}});
  return list;
}

struct ThreadReport {
  Environment before, inside, after;
  std::vector<Angles> results;
};

TEST_F(FloatingPointScopeTest, EightThreadsAtOnceEachInItsOwnScope) {
  const std::vector<std::pair<Point, Point>> list = moves();
  std::vector<Angles> expected;
  {
    FloatingPointScope scope;
    for (const auto& move : list) expected.push_back(computeAngles(move.first, move.second));
  }
  // A word per thread that is not the program's (each masks everything, with
  // its own precision and rounding), and flags of its own.
  const std::uint16_t kWords[8] = {0x037F, 0x077F, 0x0B7F, 0x0F7F, 0x027F, 0x007F, 0x0E7F, 0x023F};
  const std::uint16_t kFlags[8] = {0,
                                   kInexact,
                                   kDenormal,
                                   kZeroDivide | kInexact,
                                   kOverflow | kInexact,
                                   kUnderflow | kInexact,
                                   kInvalid,
                                   kDenormal | kInexact};
  std::vector<ThreadReport> reports(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      ThreadReport& report = reports[static_cast<std::size_t>(t)];
      report.before = enter(kWords[t], kFlags[t]);
      for (int round = 0; round < 5; ++round) {
        FloatingPointScope scope;
        report.inside = current();
        report.results.clear();
        for (const auto& move : list)
          report.results.push_back(computeAngles(move.first, move.second));
      }
      report.after = current();
      unit::resetEnvironment(0x037F);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) {
    SCOPED_TRACE(t);
    const ThreadReport& report = reports[static_cast<std::size_t>(t)];
    EXPECT_EQ(report.before, (Environment{readBack(kWords[t]), kFlags[t]}));
    EXPECT_EQ(report.inside, (Environment{readBack(kControlWord), 0}));
    EXPECT_EQ(report.after, report.before);
    ASSERT_EQ(report.results.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(report.results[i].uX, expected[i].uX) << "move " << i;
      EXPECT_EQ(report.results[i].uY, expected[i].uY) << "move " << i;
    }
  }
}

}  // namespace
}  // namespace angles
