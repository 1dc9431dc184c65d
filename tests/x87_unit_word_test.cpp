// The x87 operations obey the word in force where the source calls them. Each
// case runs one operation on constant operands, changes the word, and runs it
// again, in one function the optimiser sees whole: a compiler free to fold the
// constants under its own rounding, or to merge the two equal operations, or
// to move one across the change, gives the first word's result twice. Each
// result is checked against the software model run under the same word, and
// each case is chosen so that the model's two results differ.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "convert_to_nearest.h"
#include "src/angles/unit/soft/extended_unit_soft.h"
#include "src/angles/unit/x87/extended_unit_x87.h"
#include "src/angles/wide/compiler_support.h"

namespace angles {
namespace {

// Every exception masked, under each precision and rounding (bits 8..11).
constexpr std::uint16_t kNearest = 0x037F;
constexpr std::uint16_t kDown = 0x077F;
constexpr std::uint16_t kUp = 0x0B7F;
constexpr std::uint16_t kDouble = 0x027F;  // 53 bits, to nearest
constexpr std::uint16_t kSingle = 0x007F;  // 24 bits, to nearest

struct Bits {
  std::uint16_t signExponent;
  std::uint64_t low;
  friend bool operator==(Bits a, Bits b) {
    return a.signExponent == b.signExponent && a.low == b.low;
  }
  friend bool operator!=(Bits a, Bits b) { return !(a == b); }
  friend std::ostream& operator<<(std::ostream& os, Bits b) {
    return os << std::hex << b.signExponent << ':' << b.low << std::dec;
  }
};
template <typename Value>
Bits bitsOf(Value x) {
  return {x.signExponent(), x.significand()};
}
Bits bitsOf(std::int64_t n) { return {0, static_cast<std::uint64_t>(n)}; }

// The operation under `first`, then under `second`, with nothing between them
// but the change of the word. Forced inline with the operation, so that the
// optimiser sees the operands as constants and the two calls side by side.
template <typename Operation>
ANGLES_ALWAYS_INLINE std::pair<Bits, Bits> onX87(std::uint16_t first, std::uint16_t second,
                                                 Operation op) {
  x87::resetEnvironment(first);
  const Bits a = bitsOf(op());
  x87::resetEnvironment(second);
  const Bits b = bitsOf(op());
  x87::resetEnvironment(kNearest);
  return {a, b};
}
template <typename Operation>
std::pair<Bits, Bits> onModel(std::uint16_t first, std::uint16_t second, Operation op) {
  soft::resetEnvironment(first);
  const Bits a = bitsOf(op());
  soft::resetEnvironment(second);
  const Bits b = bitsOf(op());
  soft::resetEnvironment(kNearest);
  return {a, b};
}

template <typename X87Operation, typename ModelOperation>
void expectEachWordObeyed(const char* what, std::uint16_t first, std::uint16_t second,
                          X87Operation onTheX87, ModelOperation onTheModel) {
  const std::pair<Bits, Bits> want = onModel(first, second, onTheModel);
  ASSERT_NE(want.first, want.second) << what << ": the two words must give different results";
  const std::pair<Bits, Bits> got = onX87(first, second, onTheX87);
  EXPECT_EQ(got.first, want.first) << what << " under " << std::hex << first;
  EXPECT_EQ(got.second, want.second) << what << " under " << std::hex << second;
}

// The operands, as constants of each unit's value type.
#define ANGLES_BOTH(name, signExponent, significand)                                      \
  constexpr x87::Extended name##X87 = x87::Extended::fromBits(signExponent, significand); \
  constexpr soft::Extended name##Model = soft::Extended::fromBits(signExponent, significand)

ANGLES_BOTH(kOne, 0x3FFF, 0x8000000000000000u);
ANGLES_BOTH(kThree, 0x4000, 0xC000000000000000u);
ANGLES_BOTH(kTwo, 0x4000, 0x8000000000000000u);
ANGLES_BOTH(kOnePlusUlp, 0x3FFF, 0x8000000000000001u);   // 1 + 2^-63
ANGLES_BOTH(kQuarterUlp, 0x3FBD, 0x8000000000000000u);   // 2^-65
ANGLES_BOTH(kTwoAndAHalf, 0x4000, 0xA000000000000000u);  // 2.5

#undef ANGLES_BOTH

TEST(X87Word, EachOperationObeysTheWordInForceWhereItIsCalled) {
  // FLDPI: ...C235 to nearest, ...C234 down.
  expectEachWordObeyed(
      "loadPi", kNearest, kDown, [] { return x87::loadPi(); }, [] { return soft::loadPi(); });
  // 1/3 = 0.AAAA...: to nearest rounds the last bit up, down does not; at 24
  // bits the quotient is shorter.
  expectEachWordObeyed(
      "divide", kNearest, kDown, [] { return x87::divide(kOneX87, kThreeX87); },
      [] { return soft::divide(kOneModel, kThreeModel); });
  expectEachWordObeyed(
      "divide", kNearest, kSingle, [] { return x87::divide(kOneX87, kThreeX87); },
      [] { return soft::divide(kOneModel, kThreeModel); });
  // (1 + 2^-63)^2 = 1 + 2^-62 + 2^-126: the last term only rounds up.
  expectEachWordObeyed(
      "multiply", kNearest, kUp, [] { return x87::multiply(kOnePlusUlpX87, kOnePlusUlpX87); },
      [] { return soft::multiply(kOnePlusUlpModel, kOnePlusUlpModel); });
  // 1 + 2^-65 is 1 to nearest, 1 + 2^-63 up; 1 - 2^-65 is 1 to nearest,
  // 1 - 2^-64 down.
  expectEachWordObeyed(
      "add", kNearest, kUp, [] { return x87::add(kOneX87, kQuarterUlpX87); },
      [] { return soft::add(kOneModel, kQuarterUlpModel); });
  expectEachWordObeyed(
      "subtract", kNearest, kDown, [] { return x87::subtract(kOneX87, kQuarterUlpX87); },
      [] { return soft::subtract(kOneModel, kQuarterUlpModel); });
  // sqrt 2 = 1.6A09E667F3BCC908B2...: at 53 bits the root is shorter, and up
  // it ends one unit higher.
  expectEachWordObeyed(
      "squareRoot", kNearest, kDouble, [] { return x87::squareRoot(kTwoX87); },
      [] { return soft::squareRoot(kTwoModel); });
  expectEachWordObeyed(
      "squareRoot", kNearest, kUp, [] { return x87::squareRoot(kTwoX87); },
      [] { return soft::squareRoot(kTwoModel); });
  // atan(1) = pi/4, whose bits after the 64th are those of pi: down and up
  // differ in the last bit.
  expectEachWordObeyed(
      "arcTangentOverOne", kDown, kUp, [] { return x87::arcTangentOverOne(kOneX87); },
      [] { return soft::arcTangentOverOne(kOneModel); });
  // 2.5 is 2 to nearest (ties to even), 3 up.
  expectEachWordObeyed(
      "convertToNearest", kNearest, kUp,
      [] { return unitprobes::convertToNearest(kTwoAndAHalfX87); },
      [] { return unitprobes::convertToNearest(kTwoAndAHalfModel); });
}

// The truncating conversion sets its own rounding and gives the caller's word
// back: 2.5 converts to 2 under round up, and a FISTP after it rounds up again.
TEST(X87Word, TheTruncationGivesTheWordBack) {
  x87::resetEnvironment(kUp);
  const std::int64_t truncated = x87::convertTowardZero(kTwoAndAHalfX87);
  const std::int64_t rounded = unitprobes::convertToNearest(kTwoAndAHalfX87);
  const std::uint16_t word = x87::readControlWord();
  x87::resetEnvironment(kNearest);
  EXPECT_EQ(truncated, 2);
  EXPECT_EQ(rounded, 3);
  EXPECT_EQ(word, kUp);
}

}  // namespace
}  // namespace angles
