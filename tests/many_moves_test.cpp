// The many-moves engine against computeAngles, move by move: every plane of
// the table's box in both planes of a move, random moves past the box and at
// the ends of the 32-bit range, both array forms, several threads filling
// the table at once, and a caller's environment left as it was. Each case
// runs in its own process, so each starts with an empty table. Under the
// build's unit (the x87, or the software model).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "angles/direction_angles.h"
#include "angles/many_moves.h"
#include "failure_classes.h"
#include "src/angles/engine/plane_angle_table.h"
#include "test_fpu.h"

namespace angles {
namespace {

// The engine's table: every difference within its reach is looked up.
constexpr auto kBox = static_cast<std::int32_t>(detail::kTableReach);

// computeAngles, under the program's word, for every move.
std::vector<Angles> expectedAngles(const std::vector<Move>& moves) {
  FloatingPointScope fpu;
  std::vector<Angles> expected;
  expected.reserve(moves.size());
  for (const Move& m : moves) expected.push_back(computeAngles(m.startPoint, m.endPoint));
  return expected;
}

void expectSame(const std::vector<Move>& moves, const std::vector<Angles>& got,
                const std::vector<Angles>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  std::size_t failures = 0;
  for (std::size_t i = 0; i < got.size() && failures < 10; ++i) {
    if (got[i].uX == expected[i].uX && got[i].uY == expected[i].uY) continue;
    ++failures;
    const Move& m = moves[i];
    ADD_FAILURE() << "move " << i << ": [" << m.startPoint.x << ',' << m.startPoint.y << ','
                  << m.startPoint.z << "] => [" << m.endPoint.x << ',' << m.endPoint.y << ','
                  << m.endPoint.z << "] gave " << got[i].uX << ' ' << got[i].uY
                  << ", computeAngles " << expected[i].uX << ' ' << expected[i].uY;
  }
}

std::vector<Angles> engineAngles(const std::vector<Move>& moves) {
  std::vector<Angles> got(moves.size());
  computeMany(moves.data(), moves.size(), got.data());
  return got;
}

// Every (d, c) of the box as the heading plane with a random pitch
// difference, and as the pitch plane with a random heading, from random
// start points: each table entry is met in both roles, mirrored or not, and
// the random partner drives the fold and the special cases.
std::vector<Move> boxMoves(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<std::int32_t> difference(-kBox, kBox);
  std::uniform_int_distribution<std::int32_t> start(-1000000, 1000000);
  std::vector<Move> moves;
  for (std::int32_t d = -kBox; d <= kBox; ++d) {
    for (std::int32_t c = -kBox; c <= kBox; ++c) {
      const Point s{start(random), start(random), start(random)};
      const std::int32_t other = difference(random);
      moves.push_back({s, {s.x + d, s.y + other, s.z + c}});
      moves.push_back({s, {s.x + other, s.y + d, s.z + c}});
    }
  }
  return moves;
}

// Moves that leave the box in one plane or both: just past its edge, far
// past it, and between points anywhere in the 32-bit range, the extremes
// included.
std::vector<Move> widenedMoves(std::uint64_t seed, std::size_t count) {
  std::mt19937_64 random(seed);
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  std::uniform_int_distribution<std::int32_t> any(kMin, kMax);
  std::uniform_int_distribution<std::int32_t> edge(-kBox - 3, kBox + 3);
  std::uniform_int_distribution<std::int32_t> wide(-100000, 100000);
  std::uniform_int_distribution<int> kind(0, 3);
  const std::int32_t extremes[] = {kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(extremes) - 1);
  std::vector<Move> moves;
  for (std::size_t i = 0; i < count; ++i) {
    Point s{};
    Point e{};
    switch (kind(random)) {
      case 0:  // around the box's edge
        s = {wide(random), wide(random), wide(random)};
        e = {s.x + edge(random), s.y + edge(random), s.z + edge(random)};
        break;
      case 1:  // one plane in the box, the other far outside
        s = {wide(random), wide(random), wide(random)};
        e = {s.x + wide(random), s.y + edge(random) / 2, s.z + edge(random) / 2};
        break;
      case 2:
        s = {any(random), any(random), any(random)};
        e = {any(random), any(random), any(random)};
        break;
      default:
        s = {extremes[pick(random)], extremes[pick(random)], extremes[pick(random)]};
        e = {extremes[pick(random)], extremes[pick(random)], extremes[pick(random)]};
        break;
    }
    moves.push_back({s, e});
  }
  return moves;
}

TEST(ComputeMany, EveryPlaneOfTheBoxInBothRoles) {
  const std::vector<Move> moves = boxMoves(1);
  expectSame(moves, engineAngles(moves), expectedAngles(moves));
  // A second pass reads what the first one stored.
  expectSame(moves, engineAngles(moves), expectedAngles(moves));
}

TEST(ComputeMany, MovesPastTheBoxAndAtTheEndsOfTheRange) {
  const std::vector<Move> moves = widenedMoves(2, 40000);
  expectSame(moves, engineAngles(moves), expectedAngles(moves));
}

TEST(ComputeMany, FlatArraysGiveTheSameAngles) {
  std::vector<Move> moves = boxMoves(3);
  const std::vector<Move> wider = widenedMoves(4, 10000);
  moves.insert(moves.end(), wider.begin(), wider.end());
  std::vector<std::int32_t> coordinates;
  for (const Move& m : moves) {
    for (const std::int32_t v : {m.startPoint.x, m.startPoint.y, m.startPoint.z, m.endPoint.x,
                                 m.endPoint.y, m.endPoint.z}) {
      coordinates.push_back(v);
    }
  }
  std::vector<std::int32_t> flat(2 * moves.size() + 1, -7);
  computeMany(coordinates.data(), moves.size(), flat.data());
  EXPECT_EQ(flat.back(), -7) << "wrote past the last move";
  std::vector<Angles> got;
  for (std::size_t i = 0; i < moves.size(); ++i) got.push_back({flat[2 * i], flat[2 * i + 1]});
  expectSame(moves, got, expectedAngles(moves));
}

TEST(ComputeMany, NoMovesWritesNothing) {
  Angles untouched{-1, -1};
  const ManyResult done = computeMany(static_cast<const Move*>(nullptr), 0, &untouched);
  EXPECT_EQ(done.count, 0u);
  EXPECT_FALSE(done.failed);
  EXPECT_EQ(untouched.uX, -1);
  EXPECT_EQ(untouched.uY, -1);
}

TEST(ComputeMany, CountsEveryMoveOfBothForms) {
  const std::vector<Move> moves = widenedMoves(11, 1000);
  std::vector<Angles> got(moves.size());
  const ManyResult done = computeMany(moves.data(), moves.size(), got.data());
  EXPECT_EQ(done.count, moves.size());
  EXPECT_FALSE(done.failed);
  std::vector<std::int32_t> coordinates;
  for (const Move& m : moves) {
    coordinates.insert(coordinates.end(), {m.startPoint.x, m.startPoint.y, m.startPoint.z,
                                           m.endPoint.x, m.endPoint.y, m.endPoint.z});
  }
  std::vector<std::int32_t> flat(2 * moves.size());
  const ManyResult flatDone = computeMany(coordinates.data(), moves.size(), flat.data());
  EXPECT_EQ(flatDone.count, moves.size());
  EXPECT_FALSE(flatDone.failed);
}

// No 32-bit move makes the unit fail, so the loop both forms run is given a
// step that raises each failure class at a chosen move: the count stops
// there, the failure is the one raised, and no later step runs.
TEST(ComputeMany, AFailureStopsTheLoopAndSaysWhere) {
  for (const FailureClass& failure : kFailureClasses) {
    for (const std::size_t failing : {std::size_t{0}, std::size_t{1}, std::size_t{6}}) {
      SCOPED_TRACE(std::string(failure.className) + " at " + std::to_string(failing));
      std::vector<int> ran(7, 0);
      const ManyResult done = detail::computeUntilFailure(ran.size(), [&](std::size_t i) {
        if (i == failing) failure.raise(0x401234);
        ran[i] = 1;
      });
      EXPECT_TRUE(done.failed);
      EXPECT_EQ(done.count, failing);
      EXPECT_STREQ(done.failure.className, failure.className);
      EXPECT_STREQ(done.failure.message, failure.message);
      EXPECT_EQ(done.failure.raiseAddress, std::uintptr_t{0x401234});
      for (std::size_t i = 0; i < ran.size(); ++i) EXPECT_EQ(ran[i], i < failing ? 1 : 0) << i;
    }
  }
}

// A call that the filled table serves whole runs no floating-point
// instruction, so the caller's word and flags stay exactly as they were; a
// call whose moves leave the box part way through opens the scope at the
// first of them, and every move after it is computed under the program's
// word, not the caller's (single precision, rounding toward zero), and the
// caller's environment comes back as any scope gives it back.
TEST(ComputeMany, TheScopeOpensAtTheFirstMoveThatNeedsTheUnit) {
  const std::vector<Move> box = boxMoves(6);
  engineAngles(box);  // fills every entry of the box
  std::vector<Move> mixed(box.begin(), box.begin() + 1000);
  const std::vector<Move> wider = widenedMoves(7, 4000);
  mixed.insert(mixed.end(), wider.begin(), wider.end());
  mixed.insert(mixed.end(), box.begin() + 1000, box.begin() + 2000);
  const std::vector<Angles> expectedBox = expectedAngles(box);
  const std::vector<Angles> expectedMixed = expectedAngles(mixed);

  // Every exception masked, and the inexact and zero-divide flags raised.
  constexpr std::uint16_t kCallersWord = 0x0C7F;
  constexpr std::uint16_t kCallersFlags = 0x24;
  for (const bool leavesTheBox : {false, true}) {
    SCOPED_TRACE(leavesTheBox ? "moves past the box" : "the filled box alone");
    const std::vector<Move>& moves = leavesTheBox ? mixed : box;
    std::vector<Angles> got(moves.size());
    unit::resetEnvironment(kCallersWord);
    unit::restoreEnvironment(kCallersWord, kCallersFlags);
    computeMany(moves.data(), moves.size(), got.data());
    const std::uint16_t word = unit::readControlWord();
    const std::uint16_t flags = unit::readStatusFlags();
    unit::resetEnvironment(0x037F);
    expectSame(moves, got, leavesTheBox ? expectedMixed : expectedBox);
    EXPECT_EQ(word, kCallersWord | 0x0040) << "the caller's word was not given back";
    EXPECT_EQ(flags, kCallersFlags) << "the caller's flags were not given back";
  }
}

// Eight threads fill the empty table at once, each over all of the box in
// its own order, each under a caller's word of its own that the engine must
// neither use nor disturb.
TEST(ComputeMany, ThreadsFillingTheTableAtOnce) {
  const std::vector<Move> moves = boxMoves(5);
  const std::vector<Angles> expected = expectedAngles(moves);
  constexpr std::size_t kThreads = 8;
  // Single, double and extended precision, each rounding, exceptions masked.
  const std::uint16_t words[kThreads] = {0x037F, 0x007F, 0x027F, 0x0F7F,
                                         0x077F, 0x0B7F, 0x137F, 0x0C7F};
  std::vector<std::vector<Angles>> results(kThreads);
  std::vector<std::uint16_t> after(kThreads);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      unit::resetEnvironment(words[t]);
      std::vector<Move> order = moves;
      if (t % 2 == 1) std::reverse(order.begin(), order.end());
      std::vector<Angles> got(order.size());
      computeMany(order.data(), order.size(), got.data());
      if (t % 2 == 1) std::reverse(got.begin(), got.end());
      results[t] = std::move(got);
      after[t] = unit::readControlWord();
      unit::resetEnvironment(0x037F);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < kThreads; ++t) {
    SCOPED_TRACE(t);
    expectSame(moves, results[t], expected);
    EXPECT_EQ(after[t], words[t] | 0x0040) << "the caller's word was not given back";
  }
}

}  // namespace
}  // namespace angles
