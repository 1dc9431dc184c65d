// The public scope of the floating-point environment: inside it the program's
// word and no pending flag; after it the caller's word and flags, on each
// thread its own; and the computation right from any number of threads at
// once. Under the build's unit (the x87, or the software model). Then every
// call of the C++ interface under a table of a caller's environments: the
// same results, the environment given back exactly, no trap.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "angles/app/explanation_json.h"
#include "angles/direction_angles.h"
#include "angles/explain.h"
#include "angles/extended_math.h"
#include "angles/floating_point_scope.h"
#include "angles/many_moves.h"
#include "angles/stream/batch_chunk.h"
#include "caller_states.h"
#include "floating_point_probe.h"
#include "test_fpu.h"

#if !ANGLES_FLOATING_POINT_PROBE
#include <cfenv>
#endif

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
// instruction): the scope gives it back as it was, on either unit, so that on
// the x87 it is owed again at the first waiting instruction after the scope.
TEST_F(FloatingPointScopeTest, AFlagWhoseExceptionIsUnmaskedIsPendingAgainAfter) {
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
  Environment inside{};
  {
    FloatingPointScope scope;
    inside = current();
  }
  const Environment after = current();
  unit::resetEnvironment(0x037F);
  EXPECT_EQ(pending, (Environment{readBack(0x1332), kInvalid}));
  EXPECT_EQ(inside, (Environment{readBack(kControlWord), 0}));
  EXPECT_EQ(after, pending);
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

// ---- every call of the C++ interface under a caller's environment ----

// A caller's environment. `word` and `flags` are the extended unit's (the
// x87's on the x87 build; on the software build the model's, and on x86 the
// hardware x87's too, which no code of that build may change). `mxcsr` is the
// environment of double arithmetic: on x86 the whole MXCSR; elsewhere its
// rounding field (bits 13..14) and its flags (bits 0..5) go to <cfenv>, and
// its masks are not used (no portable interface unmasks an exception).
struct CallerState {
  std::string name;
  std::uint16_t word;
  std::uint16_t flags;
  std::uint32_t mxcsr;
};

// The caller's environment as it can see it: the unit's word and status
// word, and the hardware's (on x86 the x87's whole words and the whole
// MXCSR; elsewhere <cfenv>'s rounding mode and flags).
struct Seen {
  std::uint16_t unitWord;
  std::uint16_t unitStatus;
  std::uint32_t hardware[3];
  friend bool operator==(const Seen& a, const Seen& b) {
    return a.unitWord == b.unitWord && a.unitStatus == b.unitStatus &&
           std::memcmp(a.hardware, b.hardware, sizeof a.hardware) == 0;
  }
};
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << std::hex << "unit word " << s.unitWord << " status " << s.unitStatus << ", hardware "
            << s.hardware[0] << " " << s.hardware[1] << " " << s.hardware[2] << std::dec;
}

#if !ANGLES_FLOATING_POINT_PROBE
// The rounding modes and flags a C library names: every one on Linux, none
// but to nearest in WebAssembly, which has neither other modes nor flags.
int portableRounding(std::uint32_t mxcsr) {
  switch ((mxcsr >> 13) & 3u) {
#if defined(FE_DOWNWARD)
    case 1:
      return FE_DOWNWARD;
#endif
#if defined(FE_UPWARD)
    case 2:
      return FE_UPWARD;
#endif
#if defined(FE_TOWARDZERO)
    case 3:
      return FE_TOWARDZERO;
#endif
    default:
      return FE_TONEAREST;
  }
}

int portableFlags(std::uint32_t mxcsr) {
  struct Flag {
    std::uint32_t bit;
    int flag;
  };
  static const Flag kFlags[] = {
#if defined(FE_INVALID)
    {0x01, FE_INVALID},
#endif
#if defined(FE_DIVBYZERO)
    {0x04, FE_DIVBYZERO},
#endif
#if defined(FE_OVERFLOW)
    {0x08, FE_OVERFLOW},
#endif
#if defined(FE_UNDERFLOW)
    {0x10, FE_UNDERFLOW},
#endif
#if defined(FE_INEXACT)
    {0x20, FE_INEXACT},
#endif
    {0, 0},
  };
  int flags = 0;
  for (const Flag& f : kFlags) {
    if ((mxcsr & f.bit) != 0) flags |= f.flag;
  }
  return flags;
}
#endif

// Loads the caller's environment. Nothing that waits on the x87 or computes
// in doubles may run between this and leave(): the environment may unmask
// every exception with its flag raised.
void enter(const CallerState& state) {
#if ANGLES_FLOATING_POINT_PROBE
  probe::loadHardwareState({state.word, state.flags, state.mxcsr});
#else
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetround(portableRounding(state.mxcsr));
  std::feraiseexcept(portableFlags(state.mxcsr));
#endif
#if ANGLES_UNIT_SOFTWARE
  unit::resetEnvironment(state.word);
  unit::restoreEnvironment(state.word, state.flags);
#endif
}

Seen seen() {
  Seen s{unit::readControlWord(), unit::readStatusWord(), {}};
#if ANGLES_FLOATING_POINT_PROBE
  const probe::HardwareState hardware = probe::readHardwareState();
  s.hardware[0] = hardware.x87Control;
  s.hardware[1] = probe::readX87StatusWord();
  s.hardware[2] = hardware.mxcsr;
#else
  s.hardware[0] = static_cast<std::uint32_t>(std::fegetround());
  s.hardware[1] = static_cast<std::uint32_t>(std::fetestexcept(FE_ALL_EXCEPT));
#endif
  return s;
}

// The test's own environment again: every exception masked, no flag.
void leave() {
#if ANGLES_FLOATING_POINT_PROBE
  probe::loadHardwareState({0x037F, 0, 0x1F80});
#else
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
#endif
  unit::resetEnvironment(0x037F);
}

// The named states every interface's test shares, then every precision
// and rounding of each unit.
std::vector<CallerState> callerStates() {
  std::vector<CallerState> states;
  for (const angles_caller_state& state : angles_caller_states) {
    states.push_back({state.name, state.x87_control, state.x87_flags, state.mxcsr});
  }
  // Every precision (24 bits, reserved, 53, 64) with every rounding (nearest,
  // down, up, toward zero), all masked.
  for (unsigned field = 0; field < 16; ++field) {
    const auto word =
        static_cast<std::uint16_t>(0x007Fu | ((field & 3u) << 8) | ((field >> 2) << 10));
    states.push_back({"x87 word " + std::to_string(word), word, 0, 0x1F80});
  }
  // Every MXCSR rounding, without and with flush to zero and denormals are
  // zero, all masked.
  for (unsigned field = 0; field < 8; ++field) {
    const std::uint32_t mxcsr = 0x1F80u | ((field & 3u) << 13) | ((field & 4u) != 0 ? 0x8040u : 0u);
    states.push_back({"MXCSR " + std::to_string(mxcsr), 0x037F, 0, mxcsr});
  }
  return states;
}

// The moves of the single-move calls: the first is one whose double formula
// gives another digit when rounded toward zero or down (44, not 45).
const std::pair<Point, Point> kSingleMoves[] = {
    {{0, 0, 0}, {1, 1, 1}}, {{0, 0, 0}, {1351, 0, 780}},
    {{0, 0, 0}, {3, 4, 0}}, {{0, 0, 0}, {-1, 0, 52}},
    {{0, 0, 0}, {0, 0, 0}}, {{INT32_MIN, INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MIN, INT32_MAX}},
};

void appendAngles(std::string& out, Angles a) {
  out += std::to_string(a.uX) + " " + std::to_string(a.uY) + "\n";
}

std::string explanationText(const Explanation& e) {
  char text[app::kExplanationJsonRoom];
  const char* end = app::appendExplanationJson(e, text);
  return std::string(text, static_cast<std::size_t>(end - text));
}

// The input lines of the chunk call: the single moves, as angles-batch reads
// them.
std::string chunkLines() {
  std::string lines;
  for (const auto& move : kSingleMoves) {
    const Point& s = move.first;
    const Point& e = move.second;
    for (const std::int32_t c : {s.x, s.y, s.z, e.x, e.y, e.z}) lines += std::to_string(c) + " ";
    lines += "\n";
  }
  return lines;
}

struct InterfaceCall {
  const char* name;
  std::string (*run)();
};

// Every call of the C++ interface that computes, each as its documentation
// says it is called: the extended functions and the single moves inside the
// caller's FloatingPointScope, the rest on their own. What each gives, as text.
const InterfaceCall kInterfaceCalls[] = {
    {"computeAngles under a FloatingPointScope",
     [] {
       std::string out;
       const FloatingPointScope scope;
       for (const auto& move : kSingleMoves)
         appendAngles(out, computeAngles(move.first, move.second));
       return out;
     }},
    {"directionAngle and arcCosine under a FloatingPointScope",
     [] {
       std::string out;
       const FloatingPointScope scope;
       for (const std::int64_t side : {0, 1, -1, 1351, -7000000}) {
         out += std::to_string(directionAngle(side, 780)) + " ";
         out += hexBits(arcCosine(unit::divide(toExtended(side % 3), toExtended(7)))) + "\n";
       }
       return out;
     }},
    {"explainMove",
     [] {
       std::string out;
       for (const auto& move : kSingleMoves)
         out += explanationText(explainMove(move.first, move.second));
       return out;
     }},
    {"explainMoveInScope under a FloatingPointScope",
     [] {
       std::string out;
       const FloatingPointScope scope;
       for (const auto& move : kSingleMoves) {
         out += explanationText(explainMoveInScope(move.first, move.second));
       }
       return out;
     }},
    {"computeMany of moves",
     [] {
       const std::vector<std::pair<Point, Point>> list = moves();
       std::vector<Move> many;
       for (const auto& move : list) many.push_back({move.first, move.second});
       std::vector<Angles> got(many.size());
       const ManyResult result = computeMany(many.data(), many.size(), got.data());
       std::string out = std::to_string(result.count) + (result.failed ? " failed\n" : "\n");
       for (const Angles& a : got) appendAngles(out, a);
       return out;
     }},
    {"computeMany of coordinates",
     [] {
       std::vector<std::int32_t> coordinates;
       for (const auto& move : moves()) {
         for (const std::int32_t c : {move.first.x, move.first.y, move.first.z, move.second.x,
                                      move.second.y, move.second.z}) {
           coordinates.push_back(c);
         }
       }
       std::vector<std::int32_t> got(coordinates.size() / 3);
       const ManyResult result = computeMany(coordinates.data(), got.size() / 2, got.data());
       std::string out = std::to_string(result.count) + (result.failed ? " failed\n" : "\n");
       for (const std::int32_t angle : got) out += std::to_string(angle) + " ";
       return out;
     }},
    {"stream::convertChunk of explanations",
     [] {
       const std::string lines = chunkLines();
       stream::ChunkResult result;
       const stream::MoveEngine engine = computeMany;
       stream::convertChunk({lines.data(), lines.size(), false, false},
                            stream::LineForm::explanation, engine, result);
       return std::string(result.output.data(), result.output.size());
     }},
};

// Where two outputs first differ, rather than both whole (kilobytes).
std::string firstDifference(const std::string& got, const std::string& expected) {
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  return "at byte " + std::to_string(at) + ": \"" + got.substr(at, 40) + "\" instead of \"" +
         expected.substr(at, 40) + "\"";
}

TEST_F(FloatingPointScopeTest, EveryCallUnderEveryCallersEnvironment) {
  leave();
  std::vector<std::string> expected;
  for (const InterfaceCall& call : kInterfaceCalls) expected.push_back(call.run());
  for (const CallerState& state : callerStates()) {
    for (std::size_t c = 0; c < std::size(kInterfaceCalls); ++c) {
      const InterfaceCall& call = kInterfaceCalls[c];
      enter(state);
      const Seen before = seen();
      const std::string got = call.run();
      const Seen after = seen();
      leave();
      EXPECT_EQ(after, before) << call.name << " under " << state.name;
      EXPECT_TRUE(got == expected[c])
          << call.name << " under " << state.name << ": " << firstDifference(got, expected[c]);
    }
  }
}

}  // namespace
}  // namespace angles
