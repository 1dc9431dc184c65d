// The widened arithmetic far beyond the small domain, and the exact plane
// lengths, against the GMP/MPFR oracle.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "angles/direction_angles.h"
#include "mpfr_oracle.h"
#include "test_fpu.h"

namespace angles {
namespace {

// A 64-bit deterministic generator: reproducible moves without a seed file.
struct Generator {
  std::uint64_t state;
  std::uint64_t next() {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return state;
  }
  std::int32_t coordinate() {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(next() >> 32));
  }
};

// Scaled differences the widened arithmetic must take exactly: the extreme
// coordinates in every combination of signs, and moves of every magnitude.
std::vector<std::int64_t> wideDifferences() {
  std::vector<std::int64_t> out;
  const std::int64_t extremes[] = {INT32_MIN, INT32_MAX};
  for (const std::int64_t a : extremes)
    for (const std::int64_t b : extremes) out.push_back(256 * b - 256 * a);
  Generator g{42};
  for (int width = 1; width <= 32; ++width) {
    for (int k = 0; k < 12; ++k) {
      // two coordinates of `width` significant bits, signed
      const std::int64_t a = std::int64_t{g.coordinate()} >> (32 - width);
      const std::int64_t b = std::int64_t{g.coordinate()} >> (32 - width);
      out.push_back(256 * b - 256 * a);
    }
  }
  return out;
}

TEST(PlanarDistance, ExactForEveryWidth) {
  const std::vector<std::int64_t> values = wideDifferences();
  FloatingPointScope fpu;
  for (const std::int64_t s : values) {
    for (const std::int64_t z : values) {
      ASSERT_EQ(planarDistance(s, z), oracle::planarDistance(s, z)) << s << ", " << z;
    }
  }
}

// Perfect squares and their neighbours: where a rounded root would truncate
// to the wrong integer.
TEST(PlanarDistance, AroundPerfectSquares) {
  FloatingPointScope fpu;
  for (const std::int64_t root :
       {std::int64_t{46340}, std::int64_t{3037000499}, std::int64_t{1} << 40,
        (std::int64_t{1} << 40) - 1, std::int64_t{1099511627775}}) {
    // (root, 0) is exact; (root, 1) lies just above root^2; both must give root
    EXPECT_EQ(planarDistance(root, 0), root);
    EXPECT_EQ(planarDistance(0, -root), root);
    EXPECT_EQ(planarDistance(root, 1), oracle::planarDistance(root, 1));
  }
  // 3-4-5 triangles at every scale up to 2^40
  for (std::int64_t k = 1; 5 * k <= (std::int64_t{1} << 41); k = k * 3 + 1) {
    EXPECT_EQ(planarDistance(3 * k, 4 * k), 5 * k);
    EXPECT_EQ(planarDistance(3 * k, 4 * k - 1), oracle::planarDistance(3 * k, 4 * k - 1));
  }
}

// directionAngle beyond the small domain, against the oracle: the widened
// arithmetic must give the angle of the true move, never a trap or failure.
TEST(DirectionAngle, WideMovesAgreeWithTheOracle) {
  const std::vector<std::int64_t> values = wideDifferences();
  std::vector<std::int32_t> got;
  {
    FloatingPointScope fpu;
    for (const std::int64_t s : values)
      for (const std::int64_t z : values) got.push_back(directionAngle(s, z));
  }
  std::size_t i = 0;
  for (const std::int64_t s : values) {
    for (const std::int64_t z : values) {
      const oracle::PlaneAngle want = oracle::directionAngle(s, z);
      // Within a few ulps of an integer the last bits of the arctangent could
      // decide; such a pair would need a closer look, so it fails here.
      ASSERT_TRUE(want.exact || want.distanceToInteger > 1e-15) << s << ", " << z;
      ASSERT_EQ(got[i], want.degrees) << s << ", " << z;
      ++i;
    }
  }
}

// The fold and the two special cases, as stated: applied here to the
// oracle's plane angles, so the whole of computeAngles is checked.
std::int32_t adjustedPitch(std::int32_t uX, std::int32_t uY) {
  if (uY >= 180) uX = uX > 180 ? uX % 90 + 180 : uX % 90;
  if (uX == 180 && uY == 270) return 225;
  if (uX == 90 && uY == 90) return 45;
  return uX;
}

// computeAngles of a move against the oracle's plane angles of its true
// differences, folded and adjusted as stated.
testing::AssertionResult agreesWithTheOracle(Point a, Point b) {
  Angles got{};
  {
    FloatingPointScope fpu;
    got = computeAngles(a, b);
  }
  const std::int64_t dX = 256 * std::int64_t{b.x} - 256 * std::int64_t{a.x};
  const std::int64_t dY = 256 * std::int64_t{b.y} - 256 * std::int64_t{a.y};
  const std::int64_t dZ = 256 * std::int64_t{b.z} - 256 * std::int64_t{a.z};
  const oracle::PlaneAngle heading = oracle::directionAngle(dX, dZ);
  const oracle::PlaneAngle pitch = oracle::directionAngle(dY, dZ);
  auto failure = [&]() {
    return testing::AssertionFailure() << "differences " << dX << " " << dY << " " << dZ << ": ";
  };
  // Within a few ulps of an integer the arctangent's last bit could decide.
  if (!(heading.exact || heading.distanceToInteger > 1e-15) ||
      !(pitch.exact || pitch.distanceToInteger > 1e-15)) {
    return failure() << "too close to an integer to decide";
  }
  const std::int32_t uX = adjustedPitch(pitch.degrees, heading.degrees);
  if (got.uX != uX || got.uY != heading.degrees) {
    return failure() << "got uX=" << got.uX << " uY=" << got.uY << ", expected uX=" << uX
                     << " uY=" << heading.degrees;
  }
  return testing::AssertionSuccess();
}

// Whole moves of random 32-bit coordinates: the coordinates may be anything.
TEST(ComputeAngles, RandomWideMovesAgreeWithTheOracle) {
  Generator g{7};
  for (int i = 0; i < 20000; ++i) {
    const Point a{g.coordinate(), g.coordinate(), g.coordinate()};
    Point b{g.coordinate(), g.coordinate(), g.coordinate()};
    if (i % 4 == 1) b = {a.x, b.y, b.z};  // some moves with a zero side
    ASSERT_TRUE(agreesWithTheOracle(a, b));
  }
}

// Every point with coordinates -2147483648 and 2147483647, to every other.
TEST(ComputeAngles, ExtremeCornersAgreeWithTheOracle) {
  std::vector<Point> corners;
  for (int mask = 0; mask < 8; ++mask) {
    corners.push_back({(mask & 1) != 0 ? INT32_MAX : INT32_MIN,
                       (mask & 2) != 0 ? INT32_MAX : INT32_MIN,
                       (mask & 4) != 0 ? INT32_MAX : INT32_MIN});
  }
  for (const Point& a : corners) {
    for (const Point& b : corners) EXPECT_TRUE(agreesWithTheOracle(a, b));
  }
}

}  // namespace
}  // namespace angles
