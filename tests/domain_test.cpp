// The whole domain: every pair of unscaled differences (d, c) with
// d^2 + c^2 <= 32767, and every move (a, b, c) whose two planes both lie in
// it. The program's plane angles are checked against the MPFR oracle, and the
// moves against statements that describe the results another way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "angles/direction_angles.h"
#include "domain.h"
#include "mpfr_oracle.h"
#include "test_fpu.h"

namespace angles {
namespace {

using domain::inDomain;
using domain::kMaxDifference;

// Plane angles indexed by (d, c), both offset by kMaxDifference.
class PairTable {
 public:
  std::int32_t& at(int d, int c) {
    return cells_[static_cast<std::size_t>((d + kMaxDifference) * kWidth + (c + kMaxDifference))];
  }

 private:
  static constexpr int kWidth = 2 * kMaxDifference + 1;
  std::vector<std::int32_t> cells_ = std::vector<std::int32_t>(kWidth * kWidth, -1);
};

PairTable programAngles() {
  PairTable table;
  FloatingPointScope fpu;
  for (int d = -kMaxDifference; d <= kMaxDifference; ++d)
    for (int c = -kMaxDifference; c <= kMaxDifference; ++c)
      if (inDomain(d, c)) table.at(d, c) = directionAngle(256 * d, 256 * c);
  return table;
}

PairTable& programTable() {
  static PairTable table = programAngles();
  return table;
}

TEST(Domain, EveryPairAgreesWithTheOracle) {
  PairTable& program = programTable();
  long pairs = 0;
  double closest = 1.0;
  int closestD = 0, closestC = 0;
  for (int d = -kMaxDifference; d <= kMaxDifference; ++d) {
    for (int c = -kMaxDifference; c <= kMaxDifference; ++c) {
      if (!inDomain(d, c)) continue;
      ++pairs;
      const oracle::PlaneAngle want = oracle::directionAngle(256 * d, 256 * c);
      ASSERT_EQ(program.at(d, c), want.degrees) << "d=" << d << " c=" << c;
      if (want.exact) continue;
      // Truncation could depend on the last bits of the arctangent here.
      EXPECT_GT(want.distanceToInteger, 1e-12) << "d=" << d << " c=" << c;
      if (want.distanceToInteger < closest) {
        closest = want.distanceToInteger;
        closestD = d;
        closestC = c;
      }
    }
  }
  EXPECT_EQ(pairs, 102897);
  std::printf("closest inexact degree value: %.7f from an integer, at d=%d c=%d\n", closest,
              closestD, closestC);
  // 44.99997 degrees, first reached at 26, 26 (and at its multiples, which
  // scale the truncated root exactly): the margin of every truncation here.
  EXPECT_GE(closest, 0.0000333);
  EXPECT_EQ(oracle::directionAngle(256 * 26, 256 * 26).distanceToInteger, closest);
}

// Where directionAngle gives 0, 90 and 180 (270 and 360 mirrored): the
// oracle decides from the differences on the non-negative side alone, and
// the program gives the axis angle there and its mirror image for the
// negative side, exactly there and nowhere else.
TEST(Domain, ExactAnglesExactlyWhere) {
  PairTable& program = programTable();
  long seen[3] = {};  // pairs at 0, 90 and 180 degrees
  for (int m = 0; m <= kMaxDifference; ++m) {
    for (int c = -kMaxDifference; c <= kMaxDifference; ++c) {
      if (!inDomain(m, c)) continue;
      const std::int32_t want = oracle::directionAngle(256 * m, 256 * c).degrees;
      for (int side = 0; side < (m == 0 ? 1 : 2); ++side) {
        const int d = side == 0 ? m : -m;
        SCOPED_TRACE(testing::Message() << "d=" << d << " c=" << c);
        const std::int32_t angle = program.at(d, c);
        const bool mirrored = d < 0;
        EXPECT_EQ(angle == (mirrored ? 360 : 0), want == 0);
        EXPECT_EQ(angle == (mirrored ? 270 : 90), want == 90);
        EXPECT_EQ(angle == 180, want == 180);
      }
      for (int k = 0; k < 3; ++k) seen[k] += want == 90 * k ? 1 : 0;
    }
  }
  // Each axis angle occurs, so none of the statements above holds vacuously.
  for (const long count : seen) EXPECT_GT(count, 0);
}

bool rightAngle(int m, int c) {
  return c == 0 || (c == -1 && m >= 58) || (c == -2 && m >= 115) ||
         (c == -3 && m >= 172 && m <= 180);
}

TEST(Domain, EveryMove) {
  PairTable& program = programTable();
  // the oracle's angles for every pair, for the check of uX below
  PairTable expected;
  for (int d = -kMaxDifference; d <= kMaxDifference; ++d)
    for (int c = -kMaxDifference; c <= kMaxDifference; ++c)
      if (inDomain(d, c)) expected.at(d, c) = oracle::directionAngle(256 * d, 256 * c).degrees;

  std::vector<bool> headingSeen(361, false);
  long moves = 0;
  long failures = 0;
  FloatingPointScope fpu;
  for (int c = -kMaxDifference; c <= kMaxDifference; ++c) {
    const int reach = domain::reach(c);
    for (int a = -reach; a <= reach; ++a) {
      for (int b = -reach; b <= reach; ++b) {
        ++moves;
        // A start point away from the origin: only differences may matter.
        const Point start{1000 - a, -77, 5000};
        const Point end{1000, -77 + b, 5000 + c};
        const Angles got = computeAngles(start, end);
        if (got.uY >= 0 && got.uY <= 360) headingSeen[static_cast<std::size_t>(got.uY)] = true;

        const bool fold = a < 0 || (a == 0 && c < 0) || (a == 1 && c <= -128);
        const bool special = ((a < 0 && b < 0) || (a > 0 && b > 0)) &&
                             rightAngle(a < 0 ? -a : a, c) && rightAngle(b < 0 ? -b : b, c);
        const std::int32_t heading = expected.at(a, c);
        std::int32_t pitch = expected.at(b, c);
        if (heading >= 180) pitch = pitch > 180 ? pitch % 90 + 180 : pitch % 90;
        if (pitch == 180 && heading == 270)
          pitch = 225;
        else if (pitch == 90 && heading == 90)
          pitch = 45;

        const bool ok = got.uY == program.at(a, c) && got.uY == heading && got.uX == pitch &&
                        (got.uY >= 180) == fold && (!special || got.uX == (a < 0 ? 225 : 45)) &&
                        (!special || got.uY == (a < 0 ? 270 : 90)) && got.uX >= 0 && got.uX <= 360;
        if (!ok && ++failures <= 10) {
          ADD_FAILURE() << "a=" << a << " b=" << b << " c=" << c << ": uX=" << got.uX
                        << " uY=" << got.uY << ", expected uX=" << pitch << " uY=" << heading;
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
  std::printf("moves checked: %ld\n", moves);
  for (int degree = 0; degree <= 360; ++degree)
    EXPECT_TRUE(headingSeen[static_cast<std::size_t>(degree)]) << degree;
}

}  // namespace
}  // namespace angles
