// Random wide planes and the two decisions of their whole degree, as
// whole_degree_test and the longer whole_degree_sweep both take them: the
// same generator, the same mix of planes, the same comparison.
#ifndef ANGLES_TESTS_WIDE_PLANES_H
#define ANGLES_TESTS_WIDE_PLANES_H

#include <cstdint>

#include "src/angles/plane_angles.h"
#include "src/angles/whole_degree.h"

namespace angles::sample {

// A 64-bit generator: reproducible planes without a seed file.
struct Generator {
  std::uint64_t state;
  std::uint64_t next() {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return state ^ (state >> 29);
  }
};

// The differences (side, z) of a plane, before the scaling by 256.
struct PlaneDifferences {
  std::int64_t side;
  std::int64_t z;
};

// Half of them differences of two 32-bit coordinates, the other half of
// random widths, 2..33 bits and signed (ratios next to 0 and +-1).
inline PlaneDifferences randomWidePlane(Generator& g) {
  const std::uint64_t r = g.next();
  if ((r & 1) == 0) {
    const auto coordinate = [&] {
      return std::int64_t{static_cast<std::int32_t>(static_cast<std::uint32_t>(g.next()))};
    };
    const std::int64_t side = coordinate() - coordinate();
    return {side, coordinate() - coordinate()};
  }
  const std::int64_t side = static_cast<std::int64_t>(g.next()) >> (31 + ((r >> 1) & 31));
  return {side, static_cast<std::int64_t>(g.next()) >> (31 + ((r >> 6) & 31))};
}

// Under the caller's word: the integer decision at (z, distance), and where
// it decides, the 80-bit sequence's degree that it stands in for.
struct Decisions {
  std::int32_t fast;      // kStepAside where it leaves the plane to the sequence
  std::int32_t sequence;  // only where the fast one decided
  bool decided() const { return fast != detail::kStepAside; }
  bool mismatch() const { return decided() && fast != sequence; }
};

// The first guess from a division, or from the reciprocal that the plane
// length of a wide plane brings along (detail::planeLength), as the library
// takes it.
inline Decisions decideBoth(std::int64_t z, std::int64_t distance,
                            detail::DistanceReciprocal reciprocal = {0, 0}) {
  const std::int32_t fast =
      detail::fastWholeDegree(z, static_cast<std::uint64_t>(distance), reciprocal);
  if (fast == detail::kStepAside) return {fast, 0};
  return {fast, detail::extendedWholeDegree(z, distance)};
}

// The plane's length as directionAngle takes it, and the decisions of its
// whole degree (distance 0 for a zero move, which has none).
struct PlaneDecisions {
  std::int64_t distance;
  Decisions both;
};

inline PlaneDecisions decidePlane(std::int64_t side, std::int64_t z) {
  const detail::PlaneLength length = detail::planeLength(side, z);
  if (length.distance == 0) return {0, {0, 0}};
  return {length.distance, decideBoth(z, length.distance, length.reciprocal)};
}

}  // namespace angles::sample

#endif  // ANGLES_TESTS_WIDE_PLANES_H
