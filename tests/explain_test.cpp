// The explanation of a move against a model of the steps built apart from
// the library: GMP's exact integers for the sums and roots, MPFR for the
// ratio rounded once to 64 bits (the quotient of two exact integers), the
// degrees as one rounded product, the arc cosine in 200 bits and every
// decimal text (mpfr_get_str, rounded to nearest even). Every plane of the
// domain's box, moves across it, wide moves, and every 80-bit value that the
// unit vectors record.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "angles/app/explanation_json.h"
#include "angles/direction_angles.h"
#include "angles/explain.h"
#include "angles/extended_math.h"
#include "angles/floating_point_scope.h"
#include "domain.h"

namespace angles {
namespace {

// ---- MPFR values ----

class Real {
 public:
  explicit Real(mpfr_prec_t precision = 200) { mpfr_init2(x_, precision); }
  ~Real() { mpfr_clear(x_); }
  Real(const Real&) = delete;
  Real& operator=(const Real&) = delete;
  mpfr_ptr get() { return x_; }
  mpfr_srcptr get() const { return x_; }

 private:
  mpfr_t x_;
};

// Any 64-bit integer (long is 32 bits on some targets).
void setInteger(mpz_t z, std::int64_t value) {
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  mpz_import(z, 1, 1, sizeof magnitude, 0, 0, &magnitude);
  if (value < 0) mpz_neg(z, z);
}

void setInteger(Real& r, std::int64_t value) {
  mpz_t z;
  mpz_init(z);
  setInteger(z, value);
  mpfr_set_z(r.get(), z, MPFR_RNDN);  // exact where the precision holds the value
  mpz_clear(z);
}

// m 2^k exactly (m fits 64 bits, so 64 bits of precision hold it).
void setDyadic(Real& r, bool negative, std::uint64_t m, long k) {
  mpz_t z;
  mpz_init(z);
  mpz_import(z, 1, 1, sizeof m, 0, 0, &m);
  mpfr_set_z_2exp(r.get(), z, k, MPFR_RNDN);  // exact: the precision holds 64 bits
  if (negative) mpfr_neg(r.get(), r.get(), MPFR_RNDN);
  mpz_clear(z);
}

void setFields(Real& r, std::uint16_t signExponent, std::uint64_t significand) {
  const int biased = signExponent & 0x7FFF;
  setDyadic(r, (signExponent & 0x8000u) != 0, significand, (biased == 0 ? 1 : biased) - 16383 - 63);
}

void setView(Real& r, const ExtendedView& v) {
  setFields(r, static_cast<std::uint16_t>((v.negative ? 0x8000u : 0u) | v.biasedExponent),
            v.significand);
}

// ---- decimal texts ----

// A text of formatDyadicDecimal split into its sign, its 21 significant
// digits and the decimal exponent of the first; false if it breaks the
// form (a digit count other than 21, a positional text outside -20..20, a
// scientific one inside it).
struct Decimal {
  bool negative = false;
  std::string digits;
  long exponent = 0;
};

bool parseDecimal(const std::string& text, Decimal& d) {
  std::size_t at = 0;
  d = Decimal{};
  if (text.compare(0, 1, "-") == 0) {
    d.negative = true;
    at = 1;
  }
  if (text.substr(at) == "0") {
    d.digits = "0";
    return true;
  }
  const std::size_t e = text.find('e');
  if (e != std::string::npos) {
    const std::string mantissa = text.substr(at, e - at);
    if (mantissa.size() != 22 || mantissa[1] != '.' || mantissa[0] == '0') return false;
    d.digits = mantissa.substr(0, 1) + mantissa.substr(2);
    d.exponent = std::stol(text.substr(e + 1));
    if (text[e + 1] != '+' && text[e + 1] != '-') return false;
    return (d.exponent < -20 || d.exponent > 20) &&
           d.digits.find_first_not_of("0123456789") == std::string::npos;
  }
  const std::string body = text.substr(at);
  const std::size_t point = body.find('.');
  const std::string whole = body.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : body.substr(point + 1);
  if (whole.empty() || (whole.size() > 1 && whole[0] == '0')) return false;
  if (point != std::string::npos && fraction.empty()) return false;
  std::string all = whole + fraction;
  if (all.find_first_not_of("0123456789") != std::string::npos) return false;
  const std::size_t first = all.find_first_not_of('0');
  if (first == std::string::npos) return false;
  d.exponent = static_cast<long>(whole.size()) - 1 - static_cast<long>(first);
  d.digits = all.substr(first);
  return d.digits.size() == 21 && d.exponent >= -20 && d.exponent <= 20;
}

// What MPFR makes of the same value: 21 digits, rounded to nearest even.
Decimal mpfrDecimal(const Real& r) {
  Decimal d;
  if (mpfr_zero_p(r.get())) {
    d.negative = mpfr_signbit(r.get()) != 0;
    d.digits = "0";
    return d;
  }
  mpfr_exp_t e = 0;
  char* s = mpfr_get_str(nullptr, &e, 10, 21, r.get(), MPFR_RNDN);
  std::string text(s);
  mpfr_free_str(s);
  if (text[0] == '-') {
    d.negative = true;
    text.erase(0, 1);
  }
  d.digits = text;
  d.exponent = static_cast<long>(e) - 1;  // mpfr: 0.d1d2... 10^e
  return d;
}

::testing::AssertionResult sameDecimal(const char* text, const Real& r) {
  Decimal got;
  if (!parseDecimal(text, got)) return ::testing::AssertionFailure() << "malformed: " << text;
  const Decimal want = mpfrDecimal(r);
  if (got.negative == want.negative && got.digits == want.digits &&
      (got.digits == "0" || got.exponent == want.exponent)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << text << " is not " << (want.negative ? "-" : "") << "0."
                                       << want.digits << "e" << want.exponent + 1;
}

// ---- the decimal converter on its own ----

TEST(ExplainDecimal, EveryValueOfTheUnitVectors) {
  // Every operand and result of the recorded x87 answers: a wide spread of
  // exponents (denormals, the largest values), and of significands.
  std::ifstream in(ANGLES_UNIT_VECTORS);
  ASSERT_TRUE(in) << "cannot read " << ANGLES_UNIT_VECTORS;
  std::string line;
  long checked = 0;
  int failures = 0;
  while (std::getline(in, line) && failures < 20) {
    if (line.empty() || line[0] == '#') continue;
    // Each value is a word "SSEE:HHHHHHHHHHHHHHHH".
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      if (word.size() != 21 || word[4] != ':') continue;
      const auto signExponent =
          static_cast<std::uint16_t>(std::stoul(word.substr(0, 4), nullptr, 16));
      const std::uint64_t significand = std::stoull(word.substr(5), nullptr, 16);
      char text[kDecimalRoom];
      const Extended value = Extended::fromBits(signExponent, significand);
      const std::size_t length = formatExtendedDecimal(value, text);
      ASSERT_EQ(length, std::strlen(text));
      ASSERT_LT(length, kDecimalRoom);
      if ((signExponent & 0x7FFF) == 0x7FFF) {
        const bool infinity = (significand << 1) == 0;
        const std::string want = infinity ? ((signExponent & 0x8000) != 0 ? "-inf" : "inf") : "nan";
        EXPECT_EQ(text, want);
        continue;
      }
      Real r(64);
      setFields(r, signExponent, significand);
      const auto same = sameDecimal(text, r);
      if (!same && ++failures <= 20) ADD_FAILURE() << word << ": " << same.message();
      ++checked;
    }
  }
  EXPECT_GT(checked, 20000);  // a truncated file cannot pass
}

TEST(ExplainDecimal, TiesCarriesAndTheTwoForms) {
  struct Case {
    bool negative;
    std::uint64_t m;
    int k;
    const char* want;  // decided by hand from the exact value
  } cases[] = {
      {false, 0, 0, "0"},
      {true, 0, 5, "-0"},
      {false, 1, 0, "1.00000000000000000000"},
      {false, 90, 0, "90.0000000000000000000"},
      // 2^-31 = 4.656612873077392578125e-10, 22 digits ending in 5: a tie
      // that stays at the even 2.
      {false, 1, -31, "0.000000000465661287307739257812"},
      // 83887 * 2^-23 = 0.01000010967254638671875: a tie above an odd 7,
      // which goes up to the even 8.
      {false, 83887, -23, "0.0100001096725463867188"},
      // 3 * 2^-31 = 1.3969838619232177734375e-9: above the half, up.
      {false, 3, -31, "0.00000000139698386192321777344"},
      // 2^64 - 1 = 18446744073709551615, 20 digits: exact.
      {false, ~std::uint64_t{0}, 0, "18446744073709551615.0"},
      // (2^64 - 1) 2^10 = 18889465931478580853760, 23 digits, rounded down.
      {false, ~std::uint64_t{0}, 10, "1.88894659314785808538e+22"},
      // (2^63 - 1) 2^7 = 1180591620717411303296: up at the 22nd digit.
      {false, (std::uint64_t{1} << 63) - 1, 7, "1.18059162071741130330e+21"},
      {false, 1, -67, "6.77626357803440271255e-21"},
      {false, 1, -66, "0.0000000000000000000135525271560688054251"},
      {true, 7, -1, "-3.50000000000000000000"},
  };
  for (const Case& c : cases) {
    char text[kDecimalRoom];
    formatDyadicDecimal(c.negative, c.m, c.k, text);
    EXPECT_STREQ(text, c.want) << c.m << " 2^" << c.k;
    Real r(64);
    setDyadic(r, c.negative, c.m, c.k);
    EXPECT_TRUE(sameDecimal(text, r));
  }
}

TEST(ExplainDecimal, RandomDyadicsAgreeWithMpfr) {
  std::mt19937_64 random(20261225);
  int failures = 0;
  for (int i = 0; i < 200000 && failures < 20; ++i) {
    std::uint64_t m = random();
    m >>= random() % 64;
    const int k = static_cast<int>(random() % 400) - 250;
    const bool negative = (random() & 1) != 0;
    char text[kDecimalRoom];
    formatDyadicDecimal(negative, m, k, text);
    Real r(64);
    setDyadic(r, negative, m, k);
    const auto same = sameDecimal(text, r);
    if (!same && ++failures <= 20) ADD_FAILURE() << m << " 2^" << k << ": " << same.message();
  }
}

// ---- the model of one plane ----

// The library's degrees per radian: 180 / pi rounded to 64 bits, pi itself
// the extended value nearest to it (both rounded by MPFR here).
void degreesPerRadian(Real& k) {
  Real pi(64);
  mpfr_const_pi(pi.get(), MPFR_RNDN);
  Real one80(64);
  mpfr_set_ui(one80.get(), 180, MPFR_RNDN);
  mpfr_div(k.get(), one80.get(), pi.get(), MPFR_RNDN);
}

// |got - exact| in units of 2^-63 (one ulp of a value in [1, 2)).
double unitsFrom(const Real& got, const Real& exact) {
  Real difference(200);
  mpfr_sub(difference.get(), got.get(), exact.get(), MPFR_RNDN);
  mpfr_mul_2si(difference.get(), difference.get(), 63, MPFR_RNDN);
  return std::abs(mpfr_get_d(difference.get(), MPFR_RNDN));
}

// How a 200-bit degree value truncates: to an integer it equals (0, 90 and
// 180 come out of 200-bit arithmetic a few units off), to its floor when far
// enough from every integer, and undecided between.
enum class Closeness { integer, clear, undecided };

Closeness truncation(const Real& degrees, long& whole, double margin = 1e-12) {
  Real nearest(200);
  mpfr_round(nearest.get(), degrees.get());
  Real gap(200);
  mpfr_sub(gap.get(), degrees.get(), nearest.get(), MPFR_RNDN);
  const double distance = std::abs(mpfr_get_d(gap.get(), MPFR_RNDN));
  if (distance < 1e-40) {
    whole = mpfr_get_si(nearest.get(), MPFR_RNDN);
    return Closeness::integer;
  }
  whole = mpfr_get_si(degrees.get(), MPFR_RNDZ);
  return distance > margin ? Closeness::clear : Closeness::undecided;
}

struct PlaneCheck {
  int failures = 0;
  long planes = 0;
  long doubleDiffers = 0;
  bool nearIntegerAllowed = false;  // wide moves may come within 1e-9 of a degree
};

// Everything about one plane, decided without the library's steps.
void checkPlane(const PlaneExplanation& p, std::int64_t side, std::int64_t z, PlaneCheck& check) {
  ++check.planes;
  const auto fail = [&](const std::string& what) {
    if (++check.failures <= 20) ADD_FAILURE() << "plane " << side << "," << z << ": " << what;
  };
  if (p.side != side || p.z != z || p.scaledSide != 256 * side || p.scaledZ != 256 * z) {
    return fail("differences");
  }
  // The sum and its root, on GMP integers.
  mpz_t s, c, sum, root, word;
  mpz_inits(s, c, sum, root, word, nullptr);
  setInteger(s, side);
  setInteger(c, z);
  mpz_mul_ui(s, s, 256);
  mpz_mul_ui(c, c, 256);
  mpz_mul(sum, s, s);
  mpz_addmul(sum, c, c);
  mpz_sqrt(root, sum);
  char* digits = mpz_get_str(nullptr, 10, sum);
  const bool sumText = std::string(digits) == p.sum;
  free(digits);
  mpz_set_ui(word, static_cast<unsigned long>(p.sumHigh >> 32));
  mpz_mul_2exp(word, word, 32);
  mpz_add_ui(word, word, static_cast<unsigned long>(p.sumHigh & 0xFFFFFFFFu));
  mpz_mul_2exp(word, word, 32);
  mpz_add_ui(word, word, static_cast<unsigned long>(p.sumLow >> 32));
  mpz_mul_2exp(word, word, 32);
  mpz_add_ui(word, word, static_cast<unsigned long>(p.sumLow & 0xFFFFFFFFu));
  const bool sumWords = mpz_cmp(word, sum) == 0;
  setInteger(word, p.distance);
  const bool distance = mpz_cmp(root, word) == 0;
  mpz_clears(s, c, sum, root, word, nullptr);
  if (!sumText || !sumWords) return fail(std::string("sum ") + p.sum);
  if (!distance) return fail("distance " + std::to_string(p.distance));
  if (p.mirrored != (side < 0)) return fail("mirror");

  if (p.distance == 0) {
    if (p.trigonometry || p.truncated != 0 || p.angle != 0 || p.doubleAngle != 0 ||
        p.doubleDiffers) {
      return fail("a zero plane");
    }
    return;
  }
  if (!p.trigonometry) return fail("no trigonometry");

  // The ratio: the quotient of two exact integers rounded once to 64 bits.
  Real ratio(64);
  {
    Real zr(64), dr(64);
    setInteger(zr, 256 * z);  // below 2^41: exact in 64 bits
    setInteger(dr, p.distance);
    mpfr_div(ratio.get(), zr.get(), dr.get(), MPFR_RNDN);
  }
  Real got(64);
  setView(got, p.ratio);
  if (!mpfr_equal_p(got.get(), ratio.get()) ||
      mpfr_signbit(got.get()) != mpfr_signbit(ratio.get())) {
    return fail(std::string("ratio ") + p.ratio.decimal);
  }
  if (!sameDecimal(p.ratio.decimal, got)) return fail("ratio decimal");

  // The arc cosine: as close to the exact one as the formula's few roundings
  // allow (the bound of the extended functions' own test: 4 units of 2^-63,
  // more where 1 - x^2 is small and the square root magnifies them).
  Real exactRadians(200);
  mpfr_acos(exactRadians.get(), ratio.get(), MPFR_RNDN);
  Real radians(64);
  setView(radians, p.radians);
  const double x = mpfr_get_d(ratio.get(), MPFR_RNDN);
  const double allowed = 4.0 + 1.0 / std::sqrt(std::max(1.0 - x * x, 0x1p-126));
  if (mpfr_zero_p(exactRadians.get())) {
    if (!mpfr_zero_p(radians.get())) return fail("radians of 1");
  } else if (unitsFrom(radians, exactRadians) > allowed) {
    return fail(std::string("radians ") + p.radians.decimal);
  }
  if (!sameDecimal(p.radians.decimal, radians)) return fail("radians decimal");

  // The degrees: one product, rounded once, of the library's own radians.
  Real k(64);
  degreesPerRadian(k);
  Real degrees(64);
  mpfr_mul(degrees.get(), radians.get(), k.get(), MPFR_RNDN);
  Real gotDegrees(64);
  setView(gotDegrees, p.degrees);
  if (!mpfr_equal_p(gotDegrees.get(), degrees.get())) {
    return fail(std::string("degrees ") + p.degrees.decimal);
  }
  if (!sameDecimal(p.degrees.decimal, degrees)) return fail("degrees decimal");

  // The truncation of the exact degrees: far enough from every integer in the
  // domain (0.00003 at the closest) for the last bits not to matter.
  Real exactDegrees(200);
  {
    Real pi(200);
    mpfr_const_pi(pi.get(), MPFR_RNDN);
    mpfr_mul_ui(exactDegrees.get(), exactRadians.get(), 180, MPFR_RNDN);
    mpfr_div(exactDegrees.get(), exactDegrees.get(), pi.get(), MPFR_RNDN);
  }
  long whole = 0;
  const Closeness closeness = truncation(exactDegrees, whole);
  if (closeness != Closeness::undecided && p.truncated != whole) {
    return fail("truncated " + std::to_string(p.truncated));
  }
  if (closeness == Closeness::undecided && !check.nearIntegerAllowed) {
    return fail("within 1e-12 of a degree");
  }
  if (p.truncated != mpfr_get_si(degrees.get(), MPFR_RNDZ)) return fail("truncation");
  if (p.angle != (side < 0 ? 360 - p.truncated : p.truncated)) return fail("angle");

  // Nearest whole degree (ties up) and the exact offset from it.
  Real nearest(64);
  mpfr_round(nearest.get(), degrees.get());  // ties away from zero: up here
  if (p.nearest != mpfr_get_si(nearest.get(), MPFR_RNDN)) return fail("nearest");
  Real offset(128);
  mpfr_sub(offset.get(), degrees.get(), nearest.get(), MPFR_RNDN);  // exact in 128 bits
  if (!sameDecimal(p.offset, offset)) return fail(std::string("offset ") + p.offset);

  // The usual formula: the true angle of the move (no truncated length),
  // truncated, mirrored; decided only away from every integer, since a
  // double's last bits may fall either way there.
  Real trueDegrees(200);
  {
    Real sr(200), zr(200), h(200), pi(200);
    setInteger(sr, side);
    setInteger(zr, z);
    mpfr_hypot(h.get(), sr.get(), zr.get(), MPFR_RNDN);
    mpfr_div(trueDegrees.get(), zr.get(), h.get(), MPFR_RNDN);
    mpfr_acos(trueDegrees.get(), trueDegrees.get(), MPFR_RNDN);
    mpfr_const_pi(pi.get(), MPFR_RNDN);
    mpfr_mul_ui(trueDegrees.get(), trueDegrees.get(), 180, MPFR_RNDN);
    mpfr_div(trueDegrees.get(), trueDegrees.get(), pi.get(), MPFR_RNDN);
  }
  long trueWhole = 0;
  if (truncation(trueDegrees, trueWhole, 1e-9) != Closeness::undecided) {
    const long want = side < 0 ? 360 - trueWhole : trueWhole;
    if (p.doubleAngle != want) return fail("double " + std::to_string(p.doubleAngle));
  }
  if (p.doubleDiffers != (p.doubleAngle != p.angle)) return fail("doubleDiffers");
  if (p.doubleDiffers) ++check.doubleDiffers;
}

// The fold and the special cases as stated, from the two plane angles.
void checkMove(const Explanation& e, Point start, Point end, int& failures) {
  const auto fail = [&](const std::string& what) {
    if (++failures <= 20) {
      ADD_FAILURE() << "move " << start.x << "," << start.y << "," << start.z << " -> " << end.x
                    << "," << end.y << "," << end.z << ": " << what;
    }
  };
  const std::int32_t uY = e.heading.angle;
  const std::int32_t pitch = e.pitch.angle;
  const bool folded = uY >= 180;
  std::int32_t uX = pitch;
  if (folded) uX = pitch > 180 ? pitch % 90 + 180 : pitch % 90;
  SpecialCase special = SpecialCase::none;
  std::int32_t finalUX = uX;
  if (uX == 180 && uY == 270) {
    special = SpecialCase::uX180uY270;
    finalUX = 225;
  } else if (uX == 90 && uY == 90) {
    special = SpecialCase::uX90uY90;
    finalUX = 45;
  }
  if (e.folded != folded || (folded && e.foldRemainder != pitch % 90) || e.foldedUX != uX) {
    return fail("fold");
  }
  if (e.special != special) return fail("special case");
  if (e.uX != finalUX || e.uY != uY) return fail("final uX, uY");
  const Angles library = [&] {
    FloatingPointScope scope;
    return computeAngles(start, end);
  }();
  if (e.uX != library.uX || e.uY != library.uY) return fail("not computeAngles' pair");
  if (e.start.x != start.x || e.end.z != end.z) return fail("points");
}

TEST(Explain, EveryPlaneOfTheDomainsBox) {
  PlaneCheck check;
  int moveFailures = 0;
  const int box = domain::kMaxDifference;
  for (int d = -box; d <= box; ++d) {
    for (int c = -box; c <= box; ++c) {
      if (!domain::inDomain(d, c)) continue;
      const Point start{3, -7, 11};
      const Point end{3 + d, -7, 11 + c};
      const Explanation e = explainMove(start, end);
      checkPlane(e.heading, d, c, check);
      EXPECT_TRUE(e.inSmallDomain);
      checkMove(e, start, end, moveFailures);
      if (check.failures > 20 || moveFailures > 20) return;
    }
  }
  EXPECT_GT(check.planes, 100000);
  // The truncated length puts the library a degree below the true angle
  // often enough (0,0,0 to 1,1,1 among them) for this to be common.
  EXPECT_GT(check.doubleDiffers, 500);
  EXPECT_EQ(check.failures, 0);
}

TEST(Explain, MovesAcrossTheBoxFoldAndSpecialCases) {
  // A lattice of moves, shifted with c so that every residue of a and b
  // comes up, and the full planes of the special cases' rows (c = -3..3).
  int failures = 0;
  long moves = 0;
  const int box = domain::kMaxDifference;
  for (int c = -box; c <= box && failures <= 20; ++c) {
    const int step = (c >= -3 && c <= 3) ? 1 : 7;
    for (int a = -box + (c & 3); a <= box; a += step) {
      if (!domain::inDomain(a, c)) continue;
      for (int b = -box + ((c >> 2) & 3); b <= box; b += step) {
        if (!domain::inDomain(b, c)) continue;
        const Point start{0, 0, 0};
        const Point end{a, b, c};
        const Explanation e = explainMove(start, end);
        checkMove(e, start, end, failures);
        ++moves;
      }
    }
  }
  EXPECT_GT(moves, 300000);
  EXPECT_EQ(failures, 0);
}

TEST(Explain, TheEdgeCasesOfTheTable) {
  struct Case {
    Point start, end;
    std::int32_t uX, uY;
    bool folded;
    SpecialCase special;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}, 0, 0, false, SpecialCase::none},
      {{0, 0, 0}, {4, 0, 3}, 0, 53, false, SpecialCase::none},
      {{0, 0, 0}, {1, 1, 1}, 44, 44, false, SpecialCase::none},
      {{0, 0, 0}, {0, 0, -5}, 0, 180, true, SpecialCase::none},
      {{0, 0, 0}, {-1, -1, 1}, 226, 316, true, SpecialCase::none},
      {{0, 0, 0}, {3, 4, 0}, 45, 90, false, SpecialCase::uX90uY90},
      {{0, 0, 0}, {-2, -5, 0}, 225, 270, true, SpecialCase::uX180uY270},
      {{0, 0, 0}, {-1, 0, 52}, 0, 360, true, SpecialCase::none},
      {{0, 0, 0}, {-1, -1, 52}, 180, 360, true, SpecialCase::none},
  };
  for (const Case& c : cases) {
    const Explanation e = explainMove(c.start, c.end);
    EXPECT_EQ(e.uX, c.uX) << c.end.x << "," << c.end.y << "," << c.end.z;
    EXPECT_EQ(e.uY, c.uY) << c.end.x << "," << c.end.y << "," << c.end.z;
    EXPECT_EQ(e.folded, c.folded) << c.end.x << "," << c.end.y << "," << c.end.z;
    EXPECT_EQ(e.special, c.special) << c.end.x << "," << c.end.y << "," << c.end.z;
  }
  // 1,1,1: the distance 362 (root of 131072) and 44.99 degrees, not 45.
  const Explanation e = explainMove({0, 0, 0}, {1, 1, 1});
  EXPECT_STREQ(e.heading.sum, "131072");
  EXPECT_EQ(e.heading.distance, 362);
  EXPECT_EQ(e.heading.nearest, 45);
  EXPECT_EQ(e.heading.doubleAngle, 45);
  EXPECT_TRUE(e.heading.doubleDiffers);
  // The 1 and 128 plane: the truncated distance makes the ratio exactly 1.
  const Explanation one = explainMove({0, 0, 0}, {1, 0, 128});
  EXPECT_EQ(one.heading.ratio.biasedExponent, 0x3FFF);
  EXPECT_EQ(one.heading.ratio.significand, 0x8000000000000000u);
  EXPECT_EQ(one.heading.radians.significand, 0u);
  EXPECT_EQ(one.heading.angle, 0);
  // Outside the small domain by its coordinates alone, or by a sum.
  EXPECT_FALSE(explainMove({8388608, 0, 0}, {8388609, 0, 0}).inSmallDomain);
  EXPECT_FALSE(explainMove({0, 0, 0}, {128, 0, 128}).inSmallDomain);
  EXPECT_TRUE(explainMove({0, 0, 0}, {127, 0, 128}).inSmallDomain);
}

// The unit's pi, as the recorded x87 answers hold it (loadPi under round to
// nearest), is the radians of every ratio 0 times 0.5: the same significand.
TEST(Explain, HalfPiIsTheRecordedPi) {
  std::ifstream in(ANGLES_UNIT_VECTORS);
  ASSERT_TRUE(in);
  std::string line;
  std::string nearestPi;
  // A record: the operation, the control word, its operands, "->", the
  // answer (exponent:significand) and the flags.
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string operation;
    std::string word;
    fields >> operation >> word;
    if (operation != "loadPi" || word.size() != 4) continue;
    // Rounding control 00 (bits 10..11): round to nearest.
    if ((std::stoul(word, nullptr, 16) & 0x0C00) != 0) continue;
    std::string field;
    while (fields >> field && field != "->") {
    }
    if (fields >> field) {
      nearestPi = field;
      break;
    }
  }
  ASSERT_EQ(nearestPi, "4000:C90FDAA22168C235");
  const Explanation e = explainMove({0, 0, 0}, {5, -3, 0});
  for (const PlaneExplanation* p : {&e.heading, &e.pitch}) {
    EXPECT_EQ(p->radians.biasedExponent, 0x3FFF);
    EXPECT_EQ(p->radians.significand, 0xC90FDAA22168C235u);
    EXPECT_EQ(p->degrees.biasedExponent, 0x4005);
    EXPECT_EQ(p->degrees.significand, 0xB400000000000000u);  // 90 exactly
  }
}

TEST(Explain, WideMoves) {
  std::mt19937_64 random(7);
  PlaneCheck check;
  check.nearIntegerAllowed = true;
  int moveFailures = 0;
  const std::int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -8388609,      -1,       0,
                                   1,         8388608,       INT32_MAX - 1, INT32_MAX};
  const auto coordinate = [&](int kind) -> std::int32_t {
    switch (kind % 4) {
      case 0:
        return static_cast<std::int32_t>(random());
      case 1:
        return extremes[random() % 9];
      case 2:
        return static_cast<std::int32_t>(random() % 20001) - 10000;
      default:
        return static_cast<std::int32_t>(random() >> 40) - (1 << 23);
    }
  };
  for (int i = 0; i < 20000 && check.failures <= 20 && moveFailures <= 20; ++i) {
    const int kind = static_cast<int>(random() % 16);
    const Point start{coordinate(kind), coordinate(kind / 4), coordinate(kind + 1)};
    const Point end{coordinate(kind + 2), coordinate(kind / 4 + 3), coordinate(kind + 3)};
    const Explanation e = explainMove(start, end);
    const std::int64_t dX = std::int64_t{end.x} - start.x;
    const std::int64_t dY = std::int64_t{end.y} - start.y;
    const std::int64_t dZ = std::int64_t{end.z} - start.z;
    checkPlane(e.heading, dX, dZ, check);
    checkPlane(e.pitch, dY, dZ, check);
    checkMove(e, start, end, moveFailures);
  }
  EXPECT_EQ(check.failures, 0);
  EXPECT_EQ(moveFailures, 0);
}

}  // namespace
}  // namespace angles

namespace angles::app {
namespace {

// The longest objects stay inside the room, with the slack the writer's
// fixed-size copies take past the end of what they write.
TEST(ExplainJson, TheLongestLinesStayInTheirRoom) {
  const Point corners[] = {{INT32_MIN, INT32_MIN, INT32_MIN},
                           {INT32_MAX, INT32_MAX, INT32_MAX},
                           {INT32_MIN, INT32_MAX, INT32_MIN},
                           {INT32_MAX, INT32_MIN, INT32_MAX},
                           {-1, -1, -1},
                           {0, 0, 0}};
  std::size_t longest = 0;
  for (const Point& a : corners) {
    for (const Point& b : corners) {
      char buffer[kExplanationJsonRoom + 64];
      std::memset(buffer, 'Z', sizeof buffer);
      const char* end = appendExplanationJson(explainMove(a, b), buffer);
      const auto size = static_cast<std::size_t>(end - buffer);
      longest = std::max(longest, size);
      EXPECT_EQ(buffer[size - 1], '\n');
      EXPECT_EQ(std::string(buffer + kExplanationJsonRoom, 64), std::string(64, 'Z'));
    }
  }
  EXPECT_GT(longest, 1300u);
  EXPECT_LE(longest + kDecimalRoom + 20, kExplanationJsonRoom);
}

TEST(ExplainJson, RejectedLinesEscapeAndFit) {
  char buffer[kExplanationJsonRoom + 64];
  const char* end = appendRejectedLineJson("field 6 \"a\\b\" is not a coordinate", buffer);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(end - buffer)),
            "{\"kind\":\"rejected\",\"reason\":\"field 6 \\\"a\\\\b\\\" is not a coordinate\"}\n");
  end = appendRejectedLineJson(std::string("\x01\x7f\xff", 3), buffer);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(end - buffer)),
            "{\"kind\":\"rejected\",\"reason\":\"\\u0001\\u007F\\u00FF\"}\n");
  std::memset(buffer, 'Z', sizeof buffer);
  end = appendRejectedLineJson(std::string(5000, '"'), buffer);
  EXPECT_LE(static_cast<std::size_t>(end - buffer), kExplanationJsonRoom);
  EXPECT_EQ(std::string(end - 3, end), "\"}\n");
  EXPECT_EQ(std::string(buffer + kExplanationJsonRoom, 64), std::string(64, 'Z'));
}

}  // namespace
}  // namespace angles::app
