// The integer decision of a plane's whole degree (angles/whole_degree.h)
// against the 80-bit sequence it stands in for, on the build's unit: every
// plane of the engine's box, random wide planes, planes built next to every
// whole-degree boundary and next to the ratios 1, 0 and -1, and the bound
// itself pinned from both sides. MPFR (exact to 256 bits) checks the table of
// cosines, decides the degrees of the pinned pairs, and measures how far the
// sequence's degree values are from those of the exact quotient.
#include "src/angles/whole_degree.h"

#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <thread>
#include <vector>

#include "angles/direction_angles.h"
#include "mpfr_exact.h"
#include "src/angles/double_arithmetic_scope.h"
#include "src/angles/engine/plane_angle_table.h"
#include "src/angles/plane_angles.h"
#include "src/angles/wide/integer_root.h"
#include "test_fpu.h"
#include "wide_planes.h"

namespace angles {
namespace {

using detail::extendedWholeDegree;
using detail::fastWholeDegree;
using detail::kStepAside;
using oracle::setExtended;
using oracle::setInt64;
using sample::Generator;

constexpr mpfr_prec_t kPrecision = 256;

std::int64_t getInt64(const mpz_t value) {
  mpz_t part;
  mpz_init(part);
  mpz_abs(part, value);
  mpz_tdiv_q_2exp(part, part, 32);
  const std::uint64_t top = mpz_get_ui(part);
  mpz_abs(part, value);
  mpz_tdiv_r_2exp(part, part, 32);
  const std::uint64_t m = (top << 32) | mpz_get_ui(part);
  mpz_clear(part);
  return mpz_sgn(value) < 0 ? -static_cast<std::int64_t>(m) : static_cast<std::int64_t>(m);
}

// MPFR numbers that clear themselves.
struct Real {
  mpfr_t v;
  Real() { mpfr_init2(v, kPrecision); }
  ~Real() { mpfr_clear(v); }
  Real(const Real&) = delete;
  Real& operator=(const Real&) = delete;
};

void setQuotient(mpfr_t out, std::int64_t z, std::int64_t distance) {
  mpz_t a, b;
  mpz_inits(a, b, nullptr);
  setInt64(a, z);
  setInt64(b, distance);
  Real bottom;
  mpfr_set_z(out, a, MPFR_RNDN);
  mpfr_set_z(bottom.v, b, MPFR_RNDN);
  mpfr_div(out, out, bottom.v, MPFR_RNDN);
  mpz_clears(a, b, nullptr);
}

// cos(k degrees).
void setCosineOfDegrees(mpfr_t out, long k) {
  mpfr_const_pi(out, MPFR_RNDN);
  mpfr_mul_si(out, out, k, MPFR_RNDN);
  mpfr_div_ui(out, out, 180, MPFR_RNDN);
  mpfr_cos(out, out, MPFR_RNDN);
}

// trunc((180 / pi) acos(z / distance)), from the exact quotient.
std::int32_t exactWholeDegree(std::int64_t z, std::int64_t distance) {
  Real q, pi;
  setQuotient(q.v, z, distance);
  mpfr_acos(q.v, q.v, MPFR_RNDN);
  mpfr_mul_ui(q.v, q.v, 180, MPFR_RNDN);
  mpfr_const_pi(pi.v, MPFR_RNDN);
  mpfr_div(q.v, q.v, pi.v, MPFR_RNDN);
  return static_cast<std::int32_t>(mpfr_get_si(q.v, MPFR_RNDZ));
}

// x / m, m the bound of whole_degree.h (kBoundUnits units of 2^-62).
void divideByBound(mpfr_t x) {
  mpfr_mul_2si(x, x, detail::kCosineFractionBits, MPFR_RNDN);
  mpfr_div_ui(x, x, static_cast<unsigned long>(detail::kBoundUnits), MPFR_RNDN);
}

// |cos(G pi / 180) - z / distance| / m for the sequence's degree value G:
// the backward error of the sequence at this quotient, in units of the bound.
double backwardErrorInBounds(std::int64_t z, std::int64_t distance, Extended degrees) {
  Real g, pi, q;
  setExtended(g.v, degrees);
  mpfr_const_pi(pi.v, MPFR_RNDN);
  mpfr_mul(g.v, g.v, pi.v, MPFR_RNDN);
  mpfr_div_ui(g.v, g.v, 180, MPFR_RNDN);
  mpfr_cos(g.v, g.v, MPFR_RNDN);
  setQuotient(q.v, z, distance);
  mpfr_sub(g.v, g.v, q.v, MPFR_RNDN);
  mpfr_abs(g.v, g.v, MPFR_RNDN);
  divideByBound(g.v);
  return mpfr_get_d(g.v, MPFR_RNDU);
}

// The sequence's degree value before truncation (under the program's word).
Extended sequenceDegrees(std::int64_t z, std::int64_t distance) {
  return radiansToDegrees(arcCosine(unit::divide(unit::fromInt64(z), unit::fromInt64(distance))));
}

// The best rational approximations z / d (d < 2^41) of a real: the last
// convergent of its continued fraction below that denominator.
struct Pair {
  std::int64_t z, distance;
};
Pair bestApproximation(const mpfr_t target) {
  Real x, f;
  mpfr_set(x.v, target, MPFR_RNDN);
  const bool negative = mpfr_sgn(x.v) < 0;
  mpfr_abs(x.v, x.v, MPFR_RNDN);
  mpz_t a, p0, p1, q0, q1, t;
  mpz_inits(a, p0, p1, q0, q1, t, nullptr);
  // p1 / q1 is the latest convergent, p0 / q0 the one before: 1 / 0 and
  // 0 / 1 to begin with.
  mpz_set_ui(p1, 1);
  mpz_set_ui(q0, 1);
  Pair best{0, 1};
  for (int step = 0; step < 80; ++step) {
    mpfr_get_z(a, x.v, MPFR_RNDD);
    // next = a * latest + before
    mpz_mul(t, a, p1);
    mpz_add(t, t, p0);
    mpz_swap(p0, p1);
    mpz_set(p1, t);
    mpz_mul(t, a, q1);
    mpz_add(t, t, q0);
    mpz_swap(q0, q1);
    mpz_set(q1, t);
    if (mpz_sizeinbase(q1, 2) > 41) break;
    best = {getInt64(p1), getInt64(q1)};
    mpfr_frac(f.v, x.v, MPFR_RNDN);
    if (mpfr_zero_p(f.v)) break;
    mpfr_ui_div(x.v, 1, f.v, MPFR_RNDN);
  }
  mpz_clears(a, p0, p1, q0, q1, t, nullptr);
  if (negative) best.z = -best.z;
  return best;
}

// (z / distance - cos(k degrees)) / m.
double offsetInBounds(std::int64_t z, std::int64_t distance, long k) {
  Real q, c;
  setQuotient(q.v, z, distance);
  setCosineOfDegrees(c.v, k);
  mpfr_sub(q.v, q.v, c.v, MPFR_RNDN);
  divideByBound(q.v);
  return mpfr_get_d(q.v, MPFR_RNDN);
}

// A pair z / distance at `offset` bounds from cos(k degrees) (within 2%).
Pair pairAtOffset(long k, double offset) {
  Real target, shift;
  setCosineOfDegrees(target.v, k);
  mpfr_set_d(shift.v, offset * static_cast<double>(detail::kBoundUnits), MPFR_RNDN);
  mpfr_mul_2si(shift.v, shift.v, -detail::kCosineFractionBits, MPFR_RNDN);
  mpfr_add(target.v, target.v, shift.v, MPFR_RNDN);
  return bestApproximation(target.v);
}

// Every fast decision equals the sequence's; the share of planes decided.
struct Tally {
  std::uint64_t planes = 0, decided = 0, mismatches = 0;
  void add(const Tally& t) {
    planes += t.planes;
    decided += t.decided;
    mismatches += t.mismatches;
  }
};

// Under the program's word: the fast decision at (z, distance) against the
// sequence.
void checkPair(std::int64_t z, std::int64_t distance, Tally& tally) {
  ++tally.planes;
  const sample::Decisions both = sample::decideBoth(z, distance);
  if (!both.decided()) return;
  ++tally.decided;
  if (both.mismatch()) ++tally.mismatches;
}

// A plane of scaled differences (side, z), not a zero move: the fast
// decision against the sequence, and directionAngle on both mirrors.
void checkPlane(std::int64_t side, std::int64_t z, Tally& tally) {
  const std::int64_t distance = planarDistance(side, z);
  checkPair(z, distance, tally);
  const std::int32_t want = extendedWholeDegree(z, distance);
  ASSERT_EQ(directionAngle(side, z), want) << side << ", " << z;
  ASSERT_EQ(directionAngle(-side, z), side == 0 ? want : 360 - want) << side << ", " << z;
}

void report(const char* what, const Tally& t) {
  std::cout << what << ": " << t.planes << " planes, " << t.planes - t.decided
            << " to the sequence ("
            << 100.0 * static_cast<double>(t.planes - t.decided) / static_cast<double>(t.planes)
            << " %), " << t.mismatches << " mismatches\n";
}

TEST(WholeDegree, TheTableHoldsTheCosinesToHalfAUnit) {
  for (long k = 0; k <= 90; ++k) {
    Real c, t;
    setCosineOfDegrees(c.v, k);
    mpfr_mul_2si(c.v, c.v, 62, MPFR_RNDN);
    mpz_t entry;
    mpz_init(entry);
    setInt64(entry, static_cast<std::int64_t>(detail::kCosineOfDegree[k]));
    mpfr_set_z(t.v, entry, MPFR_RNDN);
    mpz_clear(entry);
    mpfr_sub(c.v, c.v, t.v, MPFR_RNDN);
    EXPECT_LE(std::abs(mpfr_get_d(c.v, MPFR_RNDN)), 0.5) << k;
  }
}

// Every plane of the engine's box, and directionAngle on it, both mirrors.
TEST(WholeDegree, EveryPlaneOfTheBox) {
  const std::int64_t reach = detail::kTableReach;
  Tally tally;
  FloatingPointScope scope;
  for (std::int64_t a = 0; a <= reach; ++a) {
    for (std::int64_t c = -reach; c <= reach; ++c) {
      if (a == 0 && c == 0) continue;  // no plane
      ASSERT_NO_FATAL_FAILURE(checkPlane(256 * a, 256 * c, tally));
    }
  }
  report("box", tally);
  EXPECT_EQ(tally.mismatches, 0u);
  // A fast path that left everything to the sequence would pass the rest.
  EXPECT_GT(tally.decided * 100, tally.planes * 99);
}

// Random wide planes: differences of two 32-bit coordinates, and of random
// widths (ratios next to 0 and +-1), on `threads` threads.
Tally randomWidePlanes(std::uint64_t count, unsigned threads) {
  std::vector<Tally> tallies(threads);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      FloatingPointScope scope;
      Generator g{0x9E3779B97F4A7C15u * (t + 1)};
      Tally& tally = tallies[t];
      for (std::uint64_t i = t; i < count; i += threads) {
        const auto [side, z] = sample::randomWidePlane(g);
        const sample::PlaneDecisions plane = sample::decidePlane(256 * side, 256 * z);
        if (plane.distance == 0) continue;
        ++tally.planes;
        if (!plane.both.decided()) continue;
        ++tally.decided;
        if (plane.both.mismatch()) ++tally.mismatches;
      }
    });
  }
  for (std::thread& w : workers) w.join();
  Tally all;
  for (const Tally& t : tallies) all.add(t);
  return all;
}

TEST(WholeDegree, RandomWidePlanes) {
  const Tally tally = randomWidePlanes(ANGLES_WIDE_PLANES, 2);
  report("random wide planes", tally);
  EXPECT_EQ(tally.mismatches, 0u);
  EXPECT_GT(tally.decided * 1000, tally.planes * 999);
}

// The first guess from the wide root's reciprocal: the bucket of the
// quotient, floor(4096 |z| / distance), or the one below it, never above
// (a guess above the true degree's bucket would decide a wrong degree).
TEST(WholeDegree, TheReciprocalsBucketIsTheQuotientsOrOneBelow) {
  Generator g{20270103u};
  std::uint64_t below = 0, withReciprocal = 0;
  for (int i = 0; i < 200000; ++i) {
    const auto [side, z] = sample::randomWidePlane(g);
    const detail::PlaneLength length = detail::planeLength(256 * side, 256 * z);
    if (length.reciprocal.factor == 0) continue;
    ++withReciprocal;
    const std::uint64_t c = 256 * static_cast<std::uint64_t>(z < 0 ? -z : z);
    const auto distance = static_cast<std::uint64_t>(length.distance);
    const std::uint64_t exact = detail::guessBucket(c, distance, {0, 0});
    const std::uint64_t guess = detail::guessBucket(c, distance, length.reciprocal);
    ASSERT_TRUE(guess == exact || guess + 1 == exact) << side << ", " << z;
    if (guess != exact) ++below;
  }
  // Half the planes are differences of 32-bit coordinates, all wide.
  EXPECT_GT(withReciprocal * 3, std::uint64_t{200000});
  // One below only within 4096 q 2^-16 <= 1/16 of a bucket above its lower
  // end: for fewer than a sixteenth of the planes.
  EXPECT_LT(below * 16, withReciprocal);
}

TEST(WholeDegree, RandomWidePlanesSample) {
  const Tally tally = randomWidePlanes(200000, 1);
  EXPECT_EQ(tally.mismatches, 0u);
  EXPECT_GT(tally.decided * 1000, tally.planes * 999);
}

// Planes whose angle is next to each whole degree k: a / c next to tan(k deg)
// from its convergents, at multiples that keep 32 bits, with each coordinate
// one either way (the truncated length moves the ratio), in all four
// quadrants. The closest of them per degree get their backward error measured.
struct NearPlane {
  std::int64_t side, z, distance;
  double units;  // |z / distance - cos(k deg)| in 2^-62, from the table
};

std::vector<NearPlane> planesNextToThresholds() {
  std::vector<NearPlane> out;
  for (long k = 1; k <= 89; ++k) {
    Real t;
    mpfr_const_pi(t.v, MPFR_RNDN);
    mpfr_mul_si(t.v, t.v, k, MPFR_RNDN);
    mpfr_div_ui(t.v, t.v, 180, MPFR_RNDN);
    mpfr_tan(t.v, t.v, MPFR_RNDN);
    // Convergents a / c of tan(k deg), both below 2^32.
    std::vector<Pair> convergents;
    Real x, f;
    mpfr_set(x.v, t.v, MPFR_RNDN);
    std::int64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    for (int step = 0; step < 60; ++step) {
      // A partial quotient of 2^32 or more takes the next convergent past
      // the range (and would not fit a long on every platform).
      if (mpfr_cmp_ui_2exp(x.v, 1, 32) >= 0) break;
      const std::int64_t a = mpfr_get_si(x.v, MPFR_RNDD);
      const std::int64_t p = a * p1 + p0, q = a * q1 + q0;
      if (p >= (std::int64_t{1} << 32) || q >= (std::int64_t{1} << 32)) break;
      convergents.push_back({p, q});
      p0 = p1, q0 = q1, p1 = p, q1 = q;
      mpfr_frac(f.v, x.v, MPFR_RNDN);
      if (mpfr_zero_p(f.v)) break;
      mpfr_ui_div(x.v, 1, f.v, MPFR_RNDN);
    }
    std::vector<NearPlane> mine;
    for (const Pair& cv : convergents) {
      const std::int64_t a = cv.z, c = cv.distance;  // side a, z c
      for (std::int64_t n = 1; n <= 48 && n * std::max(a, c) + 1 < (std::int64_t{1} << 32); ++n) {
        for (int da = -1; da <= 1; ++da) {
          for (int dc = -1; dc <= 1; ++dc) {
            const std::int64_t side = 256 * (n * a + da), z = 256 * (n * c + dc);
            if (side < 0 || z <= 0) continue;
            const std::int64_t distance = planarDistance(side, z);
            const wide::UInt128 scaled{static_cast<std::uint64_t>(z) >> 2,
                                       static_cast<std::uint64_t>(z) << 62};
            const wide::UInt128 cut =
                wide::multiply(static_cast<std::uint64_t>(distance), detail::kCosineOfDegree[k]);
            const bool above = cut < scaled;
            const wide::UInt128 gap =
                above ? wide::UInt128{scaled.high - cut.high - (scaled.low < cut.low ? 1u : 0u),
                                      scaled.low - cut.low}
                      : wide::UInt128{cut.high - scaled.high - (cut.low < scaled.low ? 1u : 0u),
                                      cut.low - scaled.low};
            const double units = (static_cast<double>(gap.high) * 18446744073709551616.0 +
                                  static_cast<double>(gap.low)) /
                                 static_cast<double>(distance);
            mine.push_back({side, z, distance, units});
          }
        }
      }
    }
    out.insert(out.end(), mine.begin(), mine.end());
  }
  return out;
}

TEST(WholeDegree, PlanesNextToEveryThreshold) {
  const std::vector<NearPlane> planes = planesNextToThresholds();
  ASSERT_GT(planes.size(), 100000u);
  Tally tally;
  std::vector<std::pair<const NearPlane*, Extended>> measured;
  double closest = 1e30;
  {
    FloatingPointScope scope;
    for (const NearPlane& p : planes) {
      for (const int sz : {1, -1}) {
        for (const int ss : {1, -1}) {
          checkPair(sz * p.z, p.distance, tally);
          const std::int32_t want = extendedWholeDegree(sz * p.z, p.distance);
          ASSERT_EQ(directionAngle(ss * p.side, sz * p.z),
                    ss < 0 && p.side != 0 ? 360 - want : want)
              << p.side << ", " << p.z;
        }
      }
      // The planes that sit within 2^10 units (2^-52) of a boundary.
      if (p.units < 1024) {
        measured.push_back({&p, sequenceDegrees(p.z, p.distance)});
        measured.push_back({&p, sequenceDegrees(-p.z, p.distance)});
      }
      // The closest plane that is not on a boundary (cos 60 deg = 1/2 is
      // reached exactly).
      if (p.units > 0) closest = std::min(closest, p.units);
    }
  }
  report("planes next to the thresholds", tally);
  std::cout << "closest plane off a boundary: " << closest << " units of 2^-62; " << measured.size()
            << " within 2^-52\n";
  EXPECT_EQ(tally.mismatches, 0u);
  EXPECT_GT(measured.size(), 100u);
  double largest = 0;
  for (std::size_t i = 0; i < measured.size(); ++i) {
    const NearPlane& p = *measured[i].first;
    const std::int64_t z = i % 2 == 0 ? p.z : -p.z;
    const double e = backwardErrorInBounds(z, p.distance, measured[i].second);
    largest = std::max(largest, e);
    EXPECT_LE(e, 1.0) << p.side << ", " << z;
  }
  std::cout << "largest backward error next to the thresholds: " << largest << " m\n";
}

// Planes next to the ratios 1 and -1 (a small side under a long z), and next
// to 0 (a long side over a small z), in all four quadrants.
TEST(WholeDegree, PlanesNextToOneZeroAndMinusOne) {
  std::vector<std::int64_t> longs = {INT32_MAX,
                                     std::int64_t{1} << 31,
                                     (std::int64_t{1} << 32) - 1,
                                     (std::int64_t{1} << 32) - 2,
                                     46341,
                                     65536,
                                     1000003};
  for (std::int64_t l = 128; l < (std::int64_t{1} << 32); l = l * 5 + 3) longs.push_back(l);
  Tally tally;
  FloatingPointScope scope;
  for (const std::int64_t l : longs) {
    for (std::int64_t small = 0; small <= 400; ++small) {
      for (const int sign : {1, -1}) {
        const std::int64_t planes[2][2] = {{small, sign * l}, {l, sign * small}};
        for (const auto& plane : planes) {
          ASSERT_NO_FATAL_FAILURE(checkPlane(256 * plane[0], 256 * plane[1], tally));
        }
      }
    }
  }
  report("next to 1, 0 and -1", tally);
  EXPECT_EQ(tally.mismatches, 0u);
}

// The margin is the bound: a quotient 0.75 m from a boundary is left to the
// sequence and one 1.5 m away is decided, on both sides of every boundary, for
// both signs (a margin of half the bound, or of twice it, fails here). The
// decided degree is the exact quotient's, from MPFR, and the sequence's.
TEST(WholeDegree, TheBoundPinnedFromBothSides) {
  struct Case {
    Pair pair;
    long k;
    double offset;
    int sign;
  };
  std::vector<Case> cases;
  // Not the rational cosines 1, 1/2 and 0 (k = 0, 60, 90): no other quotient
  // with a denominator below 2^41 comes within 2^-42 of them (the quotients
  // on them and next to 1, 0 and -1 are the other tests' cases).
  for (long k = 1; k < 90; ++k) {
    if (k == 60) continue;
    for (const double offset : {0.75, 1.5, -0.75, -1.5}) {
      Pair p = pairAtOffset(k, offset);
      const double got = offsetInBounds(p.z, p.distance, k);
      ASSERT_NEAR(got, offset, 0.02 * std::abs(offset)) << k << " " << offset;
      ASSERT_GT(p.z, 0);
      cases.push_back({p, k, offset, 1});
      cases.push_back({{-p.z, p.distance}, k, offset, -1});
    }
  }
  std::vector<std::int32_t> fast, sequence;
  std::vector<Extended> degrees;
  {
    FloatingPointScope scope;
    for (const Case& c : cases) {
      fast.push_back(fastWholeDegree(c.pair.z, static_cast<std::uint64_t>(c.pair.distance)));
      sequence.push_back(extendedWholeDegree(c.pair.z, c.pair.distance));
      degrees.push_back(sequenceDegrees(c.pair.z, c.pair.distance));
    }
  }
  double largest = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << "k " << c.k << " offset " << c.offset << " sign " << c.sign
                                    << ": " << c.pair.z << " / " << c.pair.distance);
    const std::int32_t exact = exactWholeDegree(c.pair.z, c.pair.distance);
    if (std::abs(c.offset) < 1) {
      // Within the bound the sequence may fall on either side.
      EXPECT_EQ(fast[i], kStepAside);
    } else {
      EXPECT_EQ(fast[i], exact);
      EXPECT_EQ(sequence[i], exact);
    }
    largest = std::max(largest, backwardErrorInBounds(c.pair.z, c.pair.distance, degrees[i]));
  }
  EXPECT_LE(largest, 1.0);
  std::cout << "largest backward error at the pinned pairs: " << largest << " m\n";
}

// The quotients as close to each boundary as denominators below 2^41 allow:
// the fast path leaves each to the sequence, whose backward error stays
// within the bound.
TEST(WholeDegree, QuotientsOnTheBoundaries) {
  std::vector<Pair> pairs;
  for (long k = 0; k <= 90; ++k) {
    Real c;
    setCosineOfDegrees(c.v, k);
    const Pair p = bestApproximation(c.v);
    if (p.z == 0) continue;  // cos(90 deg) is 0
    pairs.push_back(p);
    pairs.push_back({-p.z, p.distance});
  }
  std::vector<std::int32_t> fast;
  std::vector<Extended> degrees;
  {
    FloatingPointScope scope;
    for (const Pair& p : pairs) {
      fast.push_back(fastWholeDegree(p.z, static_cast<std::uint64_t>(p.distance)));
      degrees.push_back(sequenceDegrees(p.z, p.distance));
    }
  }
  double largest = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // The ratios +-1 themselves have their fixed degrees, 0 and 180.
    const bool plusOrMinusOne = std::abs(pairs[i].z) == pairs[i].distance;
    if (plusOrMinusOne) {
      EXPECT_EQ(fast[i], pairs[i].z > 0 ? 0 : 180);
    } else {
      EXPECT_EQ(fast[i], kStepAside) << pairs[i].z << " / " << pairs[i].distance;
    }
    largest = std::max(largest, backwardErrorInBounds(pairs[i].z, pairs[i].distance, degrees[i]));
  }
  EXPECT_LE(largest, 1.0);
  std::cout << "largest backward error on the boundaries: " << largest << " m\n";
}

// Random quotients of every size: the backward error of the sequence within
// the bound everywhere, not only next to the boundaries.
TEST(WholeDegree, BackwardErrorOfRandomQuotients) {
  Generator g{2026};
  std::vector<Pair> pairs;
  for (int i = 0; i < 30000; ++i) {
    const std::int64_t distance =
        static_cast<std::int64_t>(g.next() >> (23 + g.next() % 40)) + 1;  // below 2^41
    const std::int64_t z =
        static_cast<std::int64_t>(g.next() % static_cast<std::uint64_t>(2 * distance + 1)) -
        distance;
    pairs.push_back({z, distance});
  }
  std::vector<Extended> degrees;
  {
    FloatingPointScope scope;
    for (const Pair& p : pairs) degrees.push_back(sequenceDegrees(p.z, p.distance));
  }
  double largest = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    largest = std::max(largest, backwardErrorInBounds(pairs[i].z, pairs[i].distance, degrees[i]));
  }
  EXPECT_LE(largest, 1.0);
  std::cout << "largest backward error of random quotients: " << largest << " m\n";
}

// Under a word that is not the program's the sequence rounds otherwise, and
// directionAngle must follow it: the fast path stands aside. Some planes of
// the box do change under these words, so a fast path that ignored the word
// fails here.
TEST(WholeDegree, AnotherControlWordLeavesItToTheSequence) {
  const std::uint16_t kWords[] = {0x1F32, 0x1732, 0x1B32, 0x1232, 0x1032};
  const std::int64_t reach = detail::kTableReach;
  std::uint64_t changed = 0;
  for (const std::uint16_t word : kWords) {
    FloatingPointScope scope;
    std::vector<std::int32_t> program;
    for (std::int64_t a = 0; a <= reach; a += 3)
      for (std::int64_t c = -reach; c <= reach; ++c) {
        const std::int64_t distance = planarDistance(256 * a, 256 * c);
        program.push_back(distance == 0 ? 0 : extendedWholeDegree(256 * c, distance));
      }
    unit::resetEnvironment(word);
    std::size_t i = 0;
    for (std::int64_t a = 0; a <= reach; a += 3)
      for (std::int64_t c = -reach; c <= reach; ++c, ++i) {
        const std::int64_t distance = planarDistance(256 * a, 256 * c);
        const std::int32_t want = distance == 0 ? 0 : extendedWholeDegree(256 * c, distance);
        if (want != program[i]) ++changed;
        ASSERT_EQ(directionAngle(256 * a, 256 * c), want) << word << ": " << a << ", " << c;
      }
  }
  EXPECT_GT(changed, 0u);
}

#if ANGLES_ENGINE_RATIO
// The engine's decision from the squares of a wide plane (whole_degree.h)
// where its slack matters: planes whose exact quotient c / distance sits at
// offsets from 2^-34 to 2^-24 either side of every margin t_k +- kMarginUnits,
// for lengths from 2^31 to 2^41 (the squares' own quotient c^2 / x lies up
// to 2 / distance below q^2, most at the shortest lengths). Where the squares
// decide, the exact comparisons and MPFR must give the same degree; with too
// little slack the squares decide planes on the wrong side of a margin.
TEST(WholeDegree, TheSquaresDecideOnlyInsideTheMargins) {
  Generator g{20270103};
  const std::uint64_t margins[] = {0, detail::kMarginUnits};
  std::uint64_t decided = 0, stepped = 0;
  detail::DoubleArithmeticScope doubles;
  for (int k = 0; k <= 90; ++k) {
    for (const std::uint64_t margin : margins) {
      for (const int direction : {1, -1}) {
        for (int shift = 28; shift <= 38; shift += 2) {
          for (const int offsetSign : {1, -1}) {
            for (const int bits : {31, 32, 35, 38, 40}) {
              // The boundary plus the offset, in units of 2^-62.
              const std::uint64_t boundary = direction > 0 ? detail::kCosineOfDegree[k] + margin
                                                           : detail::kCosineOfDegree[k] - margin;
              const std::uint64_t offset = std::uint64_t{1} << shift;
              const std::uint64_t target = offsetSign > 0 ? boundary + offset : boundary - offset;
              if (target >= (std::uint64_t{1} << 62) || target < offset) continue;
              const std::uint64_t d =
                  (std::uint64_t{1} << bits) + g.next() % (std::uint64_t{1} << bits);
              const wide::UInt128 cut = wide::multiply(d, target);
              const std::uint64_t c = (cut.high << 2) | (cut.low >> 62);  // floor(d target 2^-62)
              if (c == 0 || c >= d) continue;
              // The least and the largest side whose plane is d long: x -
              // d^2 near 0 and near 2d, the squares' quotient nearest q^2 and
              // furthest below it.
              const wide::UInt128 cc = wide::multiply(c, c);
              const wide::UInt128 rest = wide::subtract(wide::multiply(d, d), cc);
              std::uint64_t least = integer::squareRootFloor(rest);
              if (wide::multiply(least, least) < rest) ++least;
              const std::uint64_t largest = integer::squareRootFloor(
                  wide::subtract(wide::subtract(wide::multiply(d + 1, d + 1), {0, 1}), cc));
              const auto cValue = static_cast<std::int64_t>(c);
              for (const std::uint64_t side : {least, largest}) {
                const auto sideValue = static_cast<std::int64_t>(side);
                if (planarDistance(sideValue, cValue) != static_cast<std::int64_t>(d)) continue;
                for (const std::int64_t z : {cValue, -cValue}) {
                  const std::int32_t squares = detail::degreeFromSquares(sideValue, z);
                  if (squares == kStepAside) {
                    ++stepped;
                    continue;
                  }
                  ++decided;
                  ASSERT_EQ(squares, fastWholeDegree(z, d)) << sideValue << ", " << z;
                  ASSERT_EQ(squares, exactWholeDegree(z, static_cast<std::int64_t>(d)))
                      << sideValue << ", " << z;
                }
              }
            }
          }
        }
      }
    }
  }
  std::cout << decided << " planes decided by their squares, " << stepped
            << " left to the length\n";
  EXPECT_GT(decided, 5000u);
  EXPECT_GT(stepped, 500u);
}
#endif

}  // namespace
}  // namespace angles
