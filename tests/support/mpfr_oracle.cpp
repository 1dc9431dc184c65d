/*
 * Computes reference results with GMP integers and MPFR reals and hands them back as 64-bit
 * integers, extended values or doubles. Extended operands are loaded exactly into MPFR, one
 * operation is rounded to 64 bits, and the result is repacked as sign, exponent and significand.
 * Error measurements instead evaluate the function at 200 bits and subtract. The plane angle
 * starts from the integer distance, rounds the ratio to 64 bits and takes its arc cosine at 200.
 */
#include "mpfr_oracle.h"

#include <gmp.h>
#include <mpfr.h>

#include <stdexcept>

#include "mpfr_exact.h"

namespace oracle {

namespace {

constexpr mpfr_prec_t kExtendedPrecision = 64;
constexpr mpfr_prec_t kWorkingPrecision = 200;

// Expects 0 <= value < 2^64. Read in two 32-bit halves because mpz_get_ui returns an unsigned
// long, which may have only 32 bits.
std::uint64_t getUint64(const mpz_t value) {
  mpz_t high;
  mpz_init(high);
  mpz_tdiv_q_2exp(high, value, 32);
  const std::uint64_t top = mpz_get_ui(high);
  mpz_tdiv_r_2exp(high, value, 32);
  const std::uint64_t bottom = mpz_get_ui(high);
  mpz_clear(high);
  return (top << 32) | bottom;
}

// Exact, in the extended format's own precision.
void toMpfr(mpfr_t out, angles::Extended x) {
  // Setting the precision discards the old value and leaves the caller's variable at 64 bits,
  // whatever it was initialised with.
  mpfr_set_prec(out, kExtendedPrecision);
  setExtended(out, x);
}

// For normal values (and zero) only: what the tests compare.
angles::Extended fromMpfr(const mpfr_t value) {
  // Zero has no leading bit to normalise, so it is packed here, with its sign kept.
  if (mpfr_zero_p(value)) {
    return angles::Extended::fromBits(static_cast<std::uint16_t>(mpfr_signbit(value) ? 0x8000 : 0),
                                      0);
  }
  if (!mpfr_number_p(value)) throw std::domain_error("oracle: not a finite number");
  mpfr_t rounded;
  mpfr_init2(rounded, kExtendedPrecision);
  mpfr_set(rounded, value, MPFR_RNDN);
  mpz_t significand;
  mpz_init(significand);
  const mpfr_exp_t scale = mpfr_get_z_2exp(significand, rounded);
  mpz_abs(significand, significand);
  // Normalise to exactly 64 significant bits.
  const long bitsNow = static_cast<long>(mpz_sizeinbase(significand, 2));
  // The exponent of the leading bit. For 1.0 the significand is 2^63 and scale is -63, so -63 + 64
  // - 1 = 0, stored with the bias as 16383.
  mpfr_exp_t exponent = scale + bitsNow - 1;
  if (bitsNow < 64) mpz_mul_2exp(significand, significand, static_cast<mp_bitcnt_t>(64 - bitsNow));
  if (bitsNow > 64)
    mpz_tdiv_q_2exp(significand, significand, static_cast<mp_bitcnt_t>(bitsNow - 64));
  const bool negative = mpfr_signbit(rounded) != 0;
  const angles::Extended out = angles::Extended::fromBits(
      static_cast<std::uint16_t>((negative ? 0x8000 : 0) + exponent + 16383),
      getUint64(significand));
  mpz_clear(significand);
  mpfr_clear(rounded);
  return out;
}

using Binary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
using Unary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// r has 64 bits, so op does the only rounding and fromMpfr's own rounding changes nothing. A wider
// r would be rounded twice.
angles::Extended rounded(Binary op, angles::Extended a, angles::Extended b) {
  mpfr_t x, y, r;
  mpfr_inits2(kExtendedPrecision, x, y, r, static_cast<mpfr_ptr>(nullptr));
  toMpfr(x, a);
  toMpfr(y, b);
  op(r, x, y, MPFR_RNDN);
  const angles::Extended out = fromMpfr(r);
  mpfr_clears(x, y, r, static_cast<mpfr_ptr>(nullptr));
  return out;
}

double errorInUlps(Unary exact, angles::Extended x, angles::Extended got) {
  mpfr_t arg, want, have;
  mpfr_inits2(kWorkingPrecision, arg, want, have, static_cast<mpfr_ptr>(nullptr));
  toMpfr(arg, x);
  toMpfr(have, got);
  mpfr_set_prec(want, kWorkingPrecision);
  exact(want, arg, MPFR_RNDN);
  // toMpfr left this at 64 bits; widening keeps its value and stops the subtraction from rounding
  // the difference to 64 bits.
  mpfr_prec_round(have, kWorkingPrecision, MPFR_RNDN);
  mpfr_sub(have, have, want, MPFR_RNDN);
  mpfr_mul_2si(have, have, 63, MPFR_RNDN);
  const double ulps = mpfr_get_d(have, MPFR_RNDN);
  mpfr_clears(arg, want, have, static_cast<mpfr_ptr>(nullptr));
  return ulps < 0 ? -ulps : ulps;
}

}  // namespace

std::int64_t planarDistance(std::int64_t side, std::int64_t z) {
  mpz_t s, c, sum;
  mpz_inits(s, c, sum, static_cast<mpz_ptr>(nullptr));
  setInt64(s, side);
  setInt64(c, z);
  mpz_mul(sum, s, s);
  mpz_addmul(sum, c, c);
  // Rounds down: sides 1 and 1 give 1, from the root of 2.
  mpz_sqrt(sum, sum);
  const auto root = static_cast<std::int64_t>(getUint64(sum));
  mpz_clears(s, c, sum, static_cast<mpz_ptr>(nullptr));
  return root;
}

PlaneAngle directionAngle(std::int64_t side, std::int64_t z) {
  const std::int64_t distance = planarDistance(side, z);
  if (distance == 0) return {0, true, true, 0.0};

  mpz_t integer;
  mpz_init(integer);
  mpfr_t zReal, distanceReal, ratio, degrees, nearest;
  mpfr_inits2(kExtendedPrecision, zReal, distanceReal, ratio, static_cast<mpfr_ptr>(nullptr));
  mpfr_inits2(kWorkingPrecision, degrees, nearest, static_cast<mpfr_ptr>(nullptr));

  setInt64(integer, z);
  mpfr_set_z(zReal, integer, MPFR_RNDN);  // exact: |z| < 2^64
  setInt64(integer, distance);
  mpfr_set_z(distanceReal, integer, MPFR_RNDN);
  // The distance, though rounded down, is never below |z|, so the ratio stays within -1 to 1 and
  // the arc cosine is defined.
  mpfr_div(ratio, zReal, distanceReal, MPFR_RNDN);  // the program's one rounding
  mpfr_acosu(degrees, ratio, 360, MPFR_RNDN);

  PlaneAngle angle{};
  angle.exact = mpfr_integer_p(degrees) != 0;
  angle.degrees = static_cast<std::int32_t>(mpfr_get_si(degrees, MPFR_RNDZ));
  mpfr_rint(nearest, degrees, MPFR_RNDN);
  mpfr_sub(nearest, degrees, nearest, MPFR_RNDN);
  mpfr_abs(nearest, nearest, MPFR_RNDN);
  angle.distanceToInteger = mpfr_get_d(nearest, MPFR_RNDN);
  // Mirrored after truncation: 44.7 becomes 44, then 316. Side -1 with z 1 gives ratio 1, 0
  // degrees and so 360, not 0.
  if (side < 0) angle.degrees = 360 - angle.degrees;

  mpfr_clears(zReal, distanceReal, ratio, degrees, nearest, static_cast<mpfr_ptr>(nullptr));
  mpz_clear(integer);
  return angle;
}

angles::Extended roundedQuotient(angles::Extended a, angles::Extended b) {
  return rounded(mpfr_div, a, b);
}
angles::Extended roundedProduct(angles::Extended a, angles::Extended b) {
  return rounded(mpfr_mul, a, b);
}
angles::Extended roundedSquareRoot(angles::Extended a) {
  // The lambda fits the one-operand root to Binary; the second a is ignored.
  return rounded(
      [](mpfr_ptr r, mpfr_srcptr x, mpfr_srcptr, mpfr_rnd_t rnd) { return mpfr_sqrt(r, x, rnd); },
      a, a);
}
angles::Extended roundedPi() {
  mpfr_t pi;
  mpfr_init2(pi, kExtendedPrecision);
  mpfr_const_pi(pi, MPFR_RNDN);
  const angles::Extended out = fromMpfr(pi);
  mpfr_clear(pi);
  return out;
}

// Works in radians. An x outside -1 to 1 yields NaN, which is returned as it is.
double arcSineError(angles::Extended x, angles::Extended got) {
  return errorInUlps(mpfr_asin, x, got);
}
double arcCosineError(angles::Extended x, angles::Extended got) {
  return errorInUlps(mpfr_acos, x, got);
}
double arcTangentError(angles::Extended x, angles::Extended got) {
  return errorInUlps(mpfr_atan, x, got);
}

}  // namespace oracle
