// The software arctangent against MPFR (mpfr_atan at 64 bits in the 80-bit
// exponent range, subnormalised): random arguments over the whole range in
// every rounding mode, every argument the domain's arcsines hand to the
// arctangent, the special operand classes, and the generated table. On x86 the
// special classes are checked against the x87's FPATAN too, and FPATAN's
// last-bit differences on the domain's arguments are counted.
//
// ANGLES_ARCTANGENT_CASES (default 250000) sets how many random arguments the
// random test draws, ANGLES_ARCTANGENT_SEED (default 1) its seed.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "angles/direction_angles.h"
#include "angles/extended_math.h"
#include "domain.h"
#include "src/angles/unit/extended_unit.h"
#include "src/angles/unit/soft/soft_arctangent.h"
#include "src/angles/unit/soft/soft_arctangent_table.h"
#include "test_fpu.h"

namespace angles::soft {
namespace {

using detail::ArctangentPath;

constexpr std::uint64_t kIntegerBit = 0x8000000000000000u;

struct Argument {
  std::uint16_t signExponent;
  std::uint64_t significand;
};

// A result's 80 bits and the flags raised (kFlag*), in the order the tables
// below write them.
struct Outcome {
  std::uint16_t signExponent;
  std::uint64_t significand;
  unsigned flags;
};

Extended toExtended(Argument a) { return Extended::fromBits(a.signExponent, a.significand); }

Outcome outcomeOf(const detail::Result& r) { return {r.signExponent, r.significand, r.flags}; }

// The model's arctangent, and its accurate evaluation alone.
Outcome arcTangentOf(Argument y, unsigned rounding) {
  return outcomeOf(detail::arcTangent(toExtended(y), rounding));
}
Outcome accurateArcTangentOf(Argument y, unsigned rounding) {
  return outcomeOf(detail::arcTangentAccurate(toExtended(y), rounding));
}

bool sameResult(const Outcome& a, const Outcome& b) {
  return a.signExponent == b.signExponent && a.significand == b.significand && a.flags == b.flags;
}

std::string describe(const Outcome& r) {
  char text[64];
  std::snprintf(text, sizeof text, "%04X:%016" PRIX64 " flags %02X",
                static_cast<unsigned>(r.signExponent), r.significand, r.flags);
  return text;
}

std::string describe(Argument a) {
  char text[40];
  std::snprintf(text, sizeof text, "%04X:%016" PRIX64, static_cast<unsigned>(a.signExponent),
                a.significand);
  return text;
}

// ---- the MPFR oracle ----------------------------------------------------------

// x87 rounding-control values and MPFR's modes, in the same order.
constexpr mpfr_rnd_t kMpfrRounding[4] = {MPFR_RNDN, MPFR_RNDD, MPFR_RNDU, MPFR_RNDZ};
const char* const kRoundingName[4] = {"nearest", "down", "up", "toward zero"};

// The 80-bit range: normals from 2^-16382 (MPFR exponent -16381) below 2^16384,
// denormals down to 2^-16445 (MPFR exponent -16444).
constexpr mpfr_exp_t kMinExponent = -16444;
constexpr mpfr_exp_t kMaxExponent = 16384;
constexpr mpfr_exp_t kMinNormalExponent = -16381;

void setUint64(mpfr_t out, std::uint64_t value) {
  mpfr_set_ui(out, static_cast<unsigned long>(value >> 32), MPFR_RNDN);
  mpfr_mul_2ui(out, out, 32, MPFR_RNDN);
  mpfr_add_ui(out, out, static_cast<unsigned long>(value & 0xFFFFFFFFu), MPFR_RNDN);
}

std::uint64_t getUint64(const mpz_t value) {
  mpz_t part;
  mpz_init(part);
  mpz_tdiv_q_2exp(part, value, 32);
  const std::uint64_t top = mpz_get_ui(part);
  mpz_tdiv_r_2exp(part, value, 32);
  const std::uint64_t bottom = mpz_get_ui(part);
  mpz_clear(part);
  return (top << 32) | bottom;
}

// A finite value, exactly (64 bits hold every significand).
void toMpfr(mpfr_t out, Argument a) {
  setUint64(out, a.significand);
  const long field = a.signExponent & 0x7FFF;
  mpfr_mul_2si(out, out, (field == 0 ? 1 : field) - 16383 - 63, MPFR_RNDN);
  if ((a.signExponent & 0x8000) != 0) mpfr_neg(out, out, MPFR_RNDN);
}

// The fields of a value of the 80-bit range (zero, denormal or normal).
Argument fromMpfr(const mpfr_t value) {
  const std::uint16_t sign = mpfr_signbit(value) != 0 ? 0x8000 : 0;
  if (mpfr_zero_p(value)) return {sign, 0};
  const mpfr_exp_t exponent = mpfr_get_exp(value);  // value = 0.1... * 2^exponent
  const bool denormal = exponent < kMinNormalExponent;
  // Scale of the last significand bit: 2^(exponent - 64), or 2^-16445 for denormals.
  const long lastBit = denormal ? -16445 : static_cast<long>(exponent) - 64;
  mpz_t z;
  mpz_init(z);
  const mpfr_exp_t scale = mpfr_get_z_2exp(z, value);
  mpz_abs(z, z);
  if (scale >= lastBit) {
    mpz_mul_2exp(z, z, static_cast<mp_bitcnt_t>(scale - lastBit));
  } else {
    mpz_tdiv_q_2exp(z, z, static_cast<mp_bitcnt_t>(lastBit - scale));
  }
  const std::uint64_t significand = getUint64(z);
  mpz_clear(z);
  const long field = denormal ? 0 : static_cast<long>(exponent) - 1 + 16383;
  return {static_cast<std::uint16_t>(sign | field), significand};
}

// The correctly rounded atan of a finite argument with the flags the x87
// reports: inexact for an inexact result, underflow for a tiny inexact one
// (tiny after rounding: the result rounded to 64 bits with an unbounded
// exponent lies below 2^-16382), denormal for a denormal operand.
Outcome expectedArcTangent(Argument a, unsigned rounding) {
  const mpfr_rnd_t mode = kMpfrRounding[rounding];
  mpfr_t x;
  mpfr_t r;
  mpfr_init2(x, 64);
  mpfr_init2(r, 64);
  toMpfr(x, a);
  mpfr_atan(r, x, mode);
  const bool tiny = !mpfr_zero_p(r) && mpfr_get_exp(r) < kMinNormalExponent;

  const mpfr_exp_t savedMin = mpfr_get_emin();
  const mpfr_exp_t savedMax = mpfr_get_emax();
  mpfr_set_emin(kMinExponent);
  mpfr_set_emax(kMaxExponent);
  int ternary = mpfr_atan(r, x, mode);
  ternary = mpfr_check_range(r, ternary, mode);
  ternary = mpfr_subnormalize(r, ternary, mode);
  mpfr_set_emin(savedMin);
  mpfr_set_emax(savedMax);

  const Argument fields = fromMpfr(r);
  unsigned flags = 0;
  if (ternary != 0) flags |= kFlagInexact;
  if (ternary != 0 && tiny) flags |= kFlagUnderflow;
  if ((a.signExponent & 0x7FFF) == 0 && a.significand != 0) flags |= kFlagDenormal;
  mpfr_clear(x);
  mpfr_clear(r);
  return {fields.signExponent, fields.significand, flags};
}

// ---- the x87's FPATAN, on x86 only ------------------------------------------

#if defined(__i386__) || defined(__x86_64__)
constexpr bool kHaveFpatan = true;

// FPATAN of y over +1 under the given rounding (all exceptions masked), with
// the flags it raised.
Outcome fpatan(Argument a, unsigned rounding) {
  unsigned char in[10];
  unsigned char out[10];
  std::memcpy(in, &a.significand, 8);
  std::memcpy(in + 8, &a.signExponent, 2);
  const auto word = static_cast<std::uint16_t>(0x037F | (rounding << 10));
  std::uint16_t saved = 0;
  std::uint16_t status = 0;
  __asm__ __volatile__(
      "fnstcw %[saved]\n\t"
      "fldcw %[word]\n\t"
      "fnclex\n\t"
      "fldt %[in]\n\t"
      "fld1\n\t"
      "fpatan\n\t"
      "fstpt %[out]\n\t"
      "fnstsw %[status]\n\t"
      "fnclex\n\t"
      "fldcw %[saved]"
      : [out] "=m"(out), [status] "=m"(status), [saved] "=m"(saved)
      : [in] "m"(in), [word] "m"(word)
      : "st", "memory");
  Outcome r{};
  std::memcpy(&r.significand, out, 8);
  std::memcpy(&r.signExponent, out + 8, 2);
  r.flags = status & 0x3Fu;
  return r;
}
#else
constexpr bool kHaveFpatan = false;
Outcome fpatan(Argument, unsigned) { return {}; }
#endif

// ---- the special operand classes ----------------------------------------------

// pi/2 = 0xC90FDAA22168C234.C4C6... x 2^-63: the rest is 0.77 of a unit, so to
// nearest and away from zero round up to ...C235, toward zero to ...C234.
constexpr std::uint64_t kHalfPiUp = 0xC90FDAA22168C235u;
constexpr std::uint64_t kHalfPiDown = 0xC90FDAA22168C234u;

struct SpecialRow {
  Argument y;
  unsigned rounding;
  Outcome want;
};

constexpr unsigned kNear = 0, kDown = 1, kUp = 2, kZero = 3;
constexpr unsigned kI = kFlagInvalid, kD = kFlagDenormal, kU = kFlagUnderflow, kP = kFlagInexact;

const SpecialRow kSpecialRows[] = {
    // Zeros are exact and keep their sign.
    {{0x0000, 0}, kNear, {0x0000, 0, 0}},
    {{0x8000, 0}, kDown, {0x8000, 0, 0}},
    {{0x8000, 0}, kUp, {0x8000, 0, 0}},
    // Infinities: pi/2 rounded, with the sign.
    {{0x7FFF, kIntegerBit}, kNear, {0x3FFF, kHalfPiUp, kP}},
    {{0x7FFF, kIntegerBit}, kDown, {0x3FFF, kHalfPiDown, kP}},
    {{0x7FFF, kIntegerBit}, kUp, {0x3FFF, kHalfPiUp, kP}},
    {{0x7FFF, kIntegerBit}, kZero, {0x3FFF, kHalfPiDown, kP}},
    {{0xFFFF, kIntegerBit}, kNear, {0xBFFF, kHalfPiUp, kP}},
    {{0xFFFF, kIntegerBit}, kDown, {0xBFFF, kHalfPiUp, kP}},
    {{0xFFFF, kIntegerBit}, kUp, {0xBFFF, kHalfPiDown, kP}},
    {{0xFFFF, kIntegerBit}, kZero, {0xBFFF, kHalfPiDown, kP}},
    // The largest finite value: pi/2 too, as every |y| beyond 2^66 gives.
    {{0x7FFE, ~std::uint64_t{0}}, kNear, {0x3FFF, kHalfPiUp, kP}},
    {{0xFFFE, ~std::uint64_t{0}}, kUp, {0xBFFF, kHalfPiDown, kP}},
    // 1: pi/4, the same significand as pi/2.
    {{0x3FFF, kIntegerBit}, kNear, {0x3FFE, kHalfPiUp, kP}},
    {{0xBFFF, kIntegerBit}, kZero, {0xBFFE, kHalfPiDown, kP}},
    // NaNs: a quiet one passes unchanged, a signalling one is quietened.
    {{0xFFFF, 0xC000000000000001u}, kNear, {0xFFFF, 0xC000000000000001u, 0}},
    {{0x7FFF, 0xC000000000000000u}, kNear, {0x7FFF, 0xC000000000000000u, 0}},
    {{0x7FFF, 0x8000000000000001u}, kNear, {0x7FFF, 0xC000000000000001u, kI}},
    {{0xFFFF, 0xBFFFFFFFFFFFFFFFu}, kDown, {0xFFFF, 0xFFFFFFFFFFFFFFFFu, kI}},
    // Non-canonical encodings are invalid operands: the default NaN.
    {{0x3FFF, 0x4000000000000000u}, kNear, {0xFFFF, 0xC000000000000000u, kI}},  // unnormal
    {{0x0001, 0x0000000000000000u}, kNear, {0xFFFF, 0xC000000000000000u, kI}},  // unnormal 0
    {{0x7FFF, 0x0000000000000000u}, kNear, {0xFFFF, 0xC000000000000000u, kI}},  // pseudo-inf
    {{0xFFFF, 0x4000000000000001u}, kUp, {0xFFFF, 0xC000000000000000u, kI}},    // pseudo-NaN
    // Denormals: y or its neighbour towards zero, denormal and underflow.
    {{0x0000, 1}, kNear, {0x0000, 1, kD | kU | kP}},
    {{0x0000, 1}, kZero, {0x0000, 0, kD | kU | kP}},
    {{0x8000, 1}, kDown, {0x8000, 1, kD | kU | kP}},
    {{0x8000, 1}, kUp, {0x8000, 0, kD | kU | kP}},
    {{0x0000, 0x7FFFFFFFFFFFFFFFu}, kDown, {0x0000, 0x7FFFFFFFFFFFFFFEu, kD | kU | kP}},
    // Pseudo-denormals: the value of exponent field 1, a denormal operand.
    {{0x0000, kIntegerBit}, kNear, {0x0001, kIntegerBit, kD | kP}},
    {{0x0000, kIntegerBit}, kZero, {0x0000, 0x7FFFFFFFFFFFFFFFu, kD | kU | kP}},
    {{0x0000, 0x8000000000000001u}, kDown, {0x0001, kIntegerBit, kD | kP}},
    // The smallest normal: tiny only when the result rounds below it (the
    // x87 detects tininess after rounding).
    {{0x0001, kIntegerBit}, kNear, {0x0001, kIntegerBit, kP}},
    {{0x0001, kIntegerBit}, kUp, {0x0001, kIntegerBit, kP}},
    {{0x0001, kIntegerBit}, kDown, {0x0000, 0x7FFFFFFFFFFFFFFFu, kU | kP}},
    {{0x8001, kIntegerBit}, kUp, {0x8000, 0x7FFFFFFFFFFFFFFFu, kU | kP}},
    // 2^-34: just inside the tiny range; below a power of two the spacing halves.
    {{0x3FDD, kIntegerBit}, kNear, {0x3FDD, kIntegerBit, kP}},
    {{0x3FDD, kIntegerBit}, kZero, {0x3FDC, 0xFFFFFFFFFFFFFFFFu, kP}},
};

TEST(SoftArcTangent, SpecialClassesAsStated) {
  for (const SpecialRow& row : kSpecialRows) {
    SCOPED_TRACE(describe(row.y) + " rounding " + kRoundingName[row.rounding]);
    const Outcome got = arcTangentOf(row.y, row.rounding);
    EXPECT_TRUE(sameResult(got, row.want)) << describe(got) << ", expected " << describe(row.want);
    // The finite ones against MPFR as well.
    if ((row.y.signExponent & 0x7FFF) != 0x7FFF &&
        ((row.y.significand & kIntegerBit) != 0 || (row.y.signExponent & 0x7FFF) == 0)) {
      EXPECT_TRUE(sameResult(row.want, expectedArcTangent(row.y, row.rounding)))
          << "MPFR gives " << describe(expectedArcTangent(row.y, row.rounding));
    }
  }
}

// The table's rows are the x87's own behaviour: FPATAN agrees on every one
// (all of them are exact, special or one unit from a value that no rounding
// can reach, so FPATAN's last-bit freedom does not enter).
TEST(SoftArcTangent, SpecialClassesAsTheX87Gives) {
  if (!kHaveFpatan) GTEST_SKIP() << "no x87 on this CPU";
  for (const SpecialRow& row : kSpecialRows) {
    SCOPED_TRACE(describe(row.y) + " rounding " + kRoundingName[row.rounding]);
    const Outcome hardware = fpatan(row.y, row.rounding);
    EXPECT_TRUE(sameResult(hardware, row.want))
        << "FPATAN gives " << describe(hardware) << ", expected " << describe(row.want);
  }
}

// ---- random arguments over the whole range -------------------------------------

long environmentNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::strtol(text, nullptr, 10) : fallback;
}

// Exponents: a quarter uniform over the whole range (mostly the tiny and huge
// classes), an eighth denormal, the rest in 2^-45..2^75, where every evaluation
// region and its borders lie. Significands: mostly random, sometimes a pattern
// (all ones, the integer bit alone or with a low bit, a run of ones).
Argument randomArgument(std::mt19937_64& random) {
  const std::uint64_t draw = random();
  const auto sign = static_cast<std::uint16_t>((draw & 1u) != 0 ? 0x8000 : 0);
  std::uint64_t significand = random();
  switch ((draw >> 8) % 16) {
    case 0:
      significand = ~std::uint64_t{0};
      break;
    case 1:
      significand = 0;
      break;
    case 2:
      significand = std::uint64_t{1} << (random() % 64);
      break;
    case 3:
      significand = ~std::uint64_t{0} >> (random() % 64);
      break;
    default:
      break;
  }
  const unsigned kind = (draw >> 16) % 8;
  if (kind == 0) {  // denormal, of any width
    significand = (significand & ~kIntegerBit) >> (random() % 64);
    if (significand == 0) significand = 1;
    return {sign, significand};
  }
  significand |= kIntegerBit;
  long field = 0;
  if (kind <= 2) {
    field = static_cast<long>(1 + random() % 0x7FFE);
  } else {
    field = 16383 - 45 + static_cast<long>(random() % 121);
  }
  return {static_cast<std::uint16_t>(sign | field), significand};
}

TEST(SoftArcTangent, RandomArgumentsInEveryRoundingAgreeWithMpfr) {
  const long cases = environmentNumber("ANGLES_ARCTANGENT_CASES", 250000);
  std::mt19937_64 random(
      static_cast<std::uint64_t>(environmentNumber("ANGLES_ARCTANGENT_SEED", 1)));
  long mismatches = 0;
  long accurateMismatches = 0;
  long paths[5] = {0, 0, 0, 0, 0};
  for (long i = 0; i < cases; ++i) {
    const Argument y = randomArgument(random);
    for (unsigned rounding = 0; rounding < 4; ++rounding) {
      const Outcome want = expectedArcTangent(y, rounding);
      const Outcome got = arcTangentOf(y, rounding);
      if (!sameResult(got, want) && ++mismatches <= 10) {
        ADD_FAILURE() << describe(y) << " rounding " << kRoundingName[rounding] << ": "
                      << describe(got) << ", expected " << describe(want);
      }
      ++paths[static_cast<int>(detail::arcTangentPath(toExtended(y), rounding))];
      // The accurate evaluation on its own, one rounding per argument.
      if (rounding == static_cast<unsigned>(i % 4)) {
        const Outcome accurate = accurateArcTangentOf(y, rounding);
        if (!sameResult(accurate, want) && ++accurateMismatches <= 10) {
          ADD_FAILURE() << "accurate: " << describe(y) << " rounding " << kRoundingName[rounding]
                        << ": " << describe(accurate) << ", expected " << describe(want);
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(accurateMismatches, 0);
  EXPECT_EQ(paths[static_cast<int>(ArctangentPath::kUndecided)], 0);
  std::printf(
      "%ld arguments x 4 roundings: %ld mismatches; paths: special %ld, tiny %ld, fast %ld, "
      "accurate %ld (the fast rounding test failed), undecided %ld\n",
      cases, mismatches, paths[0], paths[1], paths[2], paths[3], paths[4]);
}

// ---- the domain's arguments ---------------------------------------------------

struct DomainArgument {
  angles::Extended x;  // the ratio handed to arcSine
  angles::Extended t;  // the arctangent's argument
  bool handed;         // arcSine takes this formula for x
  bool firstForm;      // x / sqrt(1 - x x), else sqrt(1/(x x) - 1)
};

// Both formulas of arcSine for every ratio of the domain, with the unit's own
// operations in arcSine's order; the formula arcSine takes for the ratio is
// marked handed.
std::vector<DomainArgument> domainArguments() {
  const angles::Extended one = unit::fromInt64(1);
  const angles::Extended half = unit::divide(one, unit::fromInt64(2));
  std::vector<DomainArgument> arguments;
  FloatingPointScope fpu;
  for (int d = -domain::kMaxDifference; d <= domain::kMaxDifference; ++d) {
    for (int c = -domain::kMaxDifference; c <= domain::kMaxDifference; ++c) {
      if (!domain::inDomain(d, c)) continue;
      const std::int64_t distance = planarDistance(256 * d, 256 * c);
      if (distance == 0) continue;
      const angles::Extended x = unit::divide(unit::fromInt64(256 * c), unit::fromInt64(distance));
      const bool below = unit::magnitudeBelow(x, half);
      const angles::Extended p = unit::multiply(x, x);
      if (unit::magnitudeBelow(x, one)) {
        const angles::Extended s = unit::squareRoot(unit::subtract(one, p));
        arguments.push_back({x, unit::divide(x, s), below, true});
      }
      if (c != 0) {
        const angles::Extended u = unit::subtract(unit::divide(one, p), one);
        arguments.push_back({x, unit::squareRoot(u), !below, false});
      }
    }
  }
  return arguments;
}

// Whole degrees of arcCosine(x) as extended_math.cpp forms them, with `a` in
// place of the unit's arctangent of the handed argument.
std::int64_t wholeDegrees(const DomainArgument& arg, angles::Extended a) {
  const angles::Extended h =
      unit::multiply(unit::loadPi(), unit::divide(unit::fromInt64(1), unit::fromInt64(2)));
  angles::Extended arcSine = a;
  if (!arg.firstForm) {
    const angles::Extended m = unit::subtract(h, a);
    arcSine = unit::multiply(m, unit::fromInt64(unit::isNegative(arg.x) ? -1 : 1));
  }
  return truncateToInteger(radiansToDegrees(unit::subtract(h, arcSine)));
}

TEST(SoftArcTangent, EveryArgumentOfTheDomainAgreesWithMpfr) {
  const std::vector<DomainArgument> arguments = domainArguments();
  long handed = 0;
  long mismatches = 0;
  long fpatanDiffers = 0;
  long degreeDepends = 0;
  std::vector<std::size_t> differing;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const DomainArgument& arg = arguments[i];
    const Argument y{arg.t.signExponent(), arg.t.significand()};
    const Outcome want = expectedArcTangent(y, kNear);
    const Outcome got = arcTangentOf(y, kNear);
    if (!sameResult(got, want) && ++mismatches <= 10) {
      ADD_FAILURE() << describe(y) << ": " << describe(got) << ", expected " << describe(want);
    }
    if (!arg.handed) continue;
    ++handed;
    if (kHaveFpatan) {
      const Outcome hardware = fpatan(y, kNear);
      if (hardware.signExponent != want.signExponent || hardware.significand != want.significand) {
        ++fpatanDiffers;
        differing.push_back(i);
      }
    }
  }
  {
    // Does any whole-degree result depend on FPATAN's last bit? It must not.
    FloatingPointScope fpu;
    for (const std::size_t i : differing) {
      const DomainArgument& arg = arguments[i];
      const Outcome correct = arcTangentOf({arg.t.signExponent(), arg.t.significand()}, kNear);
      const Outcome hardware = fpatan({arg.t.signExponent(), arg.t.significand()}, kNear);
      const std::int64_t a =
          wholeDegrees(arg, angles::Extended::fromBits(correct.signExponent, correct.significand));
      const std::int64_t b = wholeDegrees(
          arg, angles::Extended::fromBits(hardware.signExponent, hardware.significand));
      if (a != b) ++degreeDepends;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(degreeDepends, 0);
  EXPECT_GT(handed, 100000);
  std::printf(
      "domain: %zu arctangent arguments (both formulas), %ld handed by arcSine; %ld mismatches; "
      "FPATAN differs from the correctly rounded value on %ld handed ones%s; whole degrees "
      "depending on them: %ld\n",
      arguments.size(), handed, mismatches, fpatanDiffers, kHaveFpatan ? "" : " (no x87)",
      degreeDepends);
}

// ---- the generated table --------------------------------------------------------

// Every entry against MPFR: round(value 2^255) from 400-bit values.
TEST(SoftArcTangent, TableAgreesWithMpfr) {
  mpfr_t v;
  mpfr_init2(v, 400);
  mpz_t z;
  mpz_init(z);
  auto check = [&](const table::Constant& entry, const char* what) {
    mpfr_mul_2ui(v, v, 255, MPFR_RNDN);
    mpfr_get_z(z, v, MPFR_RNDN);
    for (int i = 0; i < 4; ++i) {
      mpz_t word;
      mpz_init(word);
      mpz_tdiv_q_2exp(word, z, static_cast<mp_bitcnt_t>(64 * i));
      mpz_tdiv_r_2exp(word, word, 64);
      EXPECT_EQ(entry.word[i], getUint64(word)) << what << " word " << i;
      mpz_clear(word);
    }
  };
  for (int j = 0; j <= table::kSteps; ++j) {
    mpfr_set_ui(v, static_cast<unsigned long>(j), MPFR_RNDN);
    mpfr_div_ui(v, v, static_cast<unsigned long>(table::kSteps), MPFR_RNDN);  // exact
    mpfr_atan(v, v, MPFR_RNDN);
    check(table::kArcTangentOfStep[j], ("atan " + std::to_string(j) + "/128").c_str());
  }
  mpfr_const_pi(v, MPFR_RNDN);
  mpfr_div_2ui(v, v, 1, MPFR_RNDN);
  check(table::kHalfPi, "pi/2");
  mpz_clear(z);
  mpfr_clear(v);
}

}  // namespace
}  // namespace angles::soft
