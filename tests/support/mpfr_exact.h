// Exact conversions into GMP and MPFR numbers, for the oracle and the tests
// that use MPFR themselves: 64-bit integers (GMP's own setters take a long,
// 32 bits on i686 and on Windows) and extended values.
#ifndef ANGLES_TESTS_MPFR_EXACT_H
#define ANGLES_TESTS_MPFR_EXACT_H

#include <gmp.h>
#include <mpfr.h>

#include <cstdint>

#include "angles/extended_value.h"

namespace oracle {

inline void setInt64(mpz_t out, std::int64_t value) {
  const std::uint64_t magnitude =
      value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  mpz_set_ui(out, static_cast<unsigned long>(magnitude >> 32));
  mpz_mul_2exp(out, out, 32);
  mpz_add_ui(out, out, static_cast<unsigned long>(magnitude & 0xFFFFFFFFu));
  if (value < 0) mpz_neg(out, out);
}

// Exact at any precision of at least 64 bits: significand * 2^(exponent -
// 16383 - 63), zero and denormals included.
inline void setExtended(mpfr_t out, angles::Extended x) {
  mpz_t significand;
  mpz_init(significand);
  setInt64(significand, static_cast<std::int64_t>(x.significand() >> 1));
  mpz_mul_2exp(significand, significand, 1);
  mpz_add_ui(significand, significand, static_cast<unsigned long>(x.significand() & 1u));
  long exponent = static_cast<long>(x.signExponent() & 0x7FFF);
  if (exponent == 0) exponent = 1;  // denormals share the smallest exponent
  mpfr_set_z_2exp(out, significand, exponent - 16383 - 63, MPFR_RNDN);
  if ((x.signExponent() & 0x8000) != 0) mpfr_neg(out, out, MPFR_RNDN);
  mpz_clear(significand);
}

}  // namespace oracle

#endif  // ANGLES_TESTS_MPFR_EXACT_H
