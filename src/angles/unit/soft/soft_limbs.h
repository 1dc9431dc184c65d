// The unsigned integers of several 64-bit words, least significant word
// first, that the software unit's arctangent keeps its fixed point in
// (soft_arctangent.cpp): sums, differences, shifts, the full product, the
// product by one word and the bit tests of its rounding. Each is exact, and
// each works a word at a time on the 128-bit words of src/angles/wide/.
// The two-word forms written out for the fast evaluation are in
// soft_two_words.h, the long division in soft_long_division.h.
#ifndef ANGLES_SOFT_LIMBS_H
#define ANGLES_SOFT_LIMBS_H

#include <cstddef>
#include <cstdint>

#include "src/angles/wide/compiler_support.h"
#include "src/angles/wide/wide_unsigned.h"

namespace angles::soft::detail {

template <int L>
struct Limbs {
  std::uint64_t w[static_cast<std::size_t>(L)];
};

template <int L>
Limbs<L> add(const Limbs<L>& a, const Limbs<L>& b) {
  Limbs<L> r{};
  std::uint64_t carry = 0;
  for (int i = 0; i < L; ++i) {
    const std::uint64_t s = a.w[i] + carry;
    const std::uint64_t c1 = s < carry ? 1 : 0;
    r.w[i] = s + b.w[i];
    carry = c1 + (r.w[i] < s ? 1 : 0);
  }
  return r;
}

// a - b for a >= b.
template <int L>
Limbs<L> subtract(const Limbs<L>& a, const Limbs<L>& b) {
  Limbs<L> r{};
  std::uint64_t borrow = 0;
  for (int i = 0; i < L; ++i) {
    const std::uint64_t s = a.w[i] - borrow;
    const std::uint64_t b1 = a.w[i] < borrow ? 1 : 0;
    r.w[i] = s - b.w[i];
    borrow = b1 + (s < b.w[i] ? 1 : 0);
  }
  return r;
}

// Index of the highest set bit; -1 for zero.
template <int L>
int topBit(const Limbs<L>& a) {
  for (int i = L - 1; i >= 0; --i) {
    if (a.w[i] != 0) return 64 * i + 63 - compiler::leadingZeros(a.w[i]);
  }
  return -1;
}

// Whether any bit below position `bit` is set.
template <int L>
bool anyBitBelow(const Limbs<L>& a, int bit) {
  const int word = bit / 64;
  for (int i = 0; i < word && i < L; ++i) {
    if (a.w[i] != 0) return true;
  }
  return word < L && bit % 64 != 0 && (a.w[word] << (64 - bit % 64)) != 0;
}

// (high * 2^64 + low) * 2^shift, shift >= 0; the caller keeps it inside L words.
template <int L>
Limbs<L> placeWide(wide::UInt128 a, int shift) {
  Limbs<L> r{};
  const int word = shift / 64;
  const int bit = shift % 64;
  const std::uint64_t parts[3] = {a.low << bit,
                                  bit == 0 ? a.high : (a.high << bit) | (a.low >> (64 - bit)),
                                  bit == 0 ? 0 : a.high >> (64 - bit)};
  for (int i = 0; i < 3; ++i) {
    if (word + i < L) r.w[word + i] = parts[i];
  }
  return r;
}

// floor(a / 2^shift), in M words.
template <int M, int L>
Limbs<M> shiftRight(const Limbs<L>& a, int shift) {
  Limbs<M> r{};
  const int word = shift / 64;
  const int bit = shift % 64;
  for (int i = 0; i < M && i + word < L; ++i) {
    std::uint64_t v = a.w[i + word] >> bit;
    if (bit != 0 && i + word + 1 < L) v |= a.w[i + word + 1] << (64 - bit);
    r.w[i] = v;
  }
  return r;
}

template <int L>
Limbs<2 * L> multiply(const Limbs<L>& a, const Limbs<L>& b) {
  Limbs<2 * L> r{};
  for (int i = 0; i < L; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < L; ++j) {
      // a_i b_j + r + carry <= (2^64 - 1)^2 + 2 (2^64 - 1) < 2^128: no overflow.
      const wide::UInt128 p = wide::multiply(a.w[i], b.w[j]);
      const std::uint64_t low = p.low + carry;
      std::uint64_t high = p.high + (low < carry ? 1 : 0);
      r.w[i + j] += low;
      high += r.w[i + j] < low ? 1 : 0;
      carry = high;
    }
    r.w[i + L] = carry;
  }
  return r;
}

template <int L>
Limbs<L + 1> multiplyByWord(const Limbs<L>& a, std::uint64_t m) {
  Limbs<L + 1> r{};
  std::uint64_t carry = 0;
  for (int i = 0; i < L; ++i) {
    const wide::UInt128 p = wide::multiply(a.w[i], m);
    r.w[i] = p.low + carry;
    carry = p.high + (r.w[i] < carry ? 1 : 0);
  }
  r.w[L] = carry;
  return r;
}

// Whether bits [from, to) of a are all zeros or all ones.
template <int L>
bool uniformBits(const Limbs<L>& a, int from, int to) {
  bool zeros = true;
  bool ones = true;
  for (int i = from / 64; i < L && 64 * i < to; ++i) {
    const int low = from > 64 * i ? from - 64 * i : 0;
    const int high = to < 64 * (i + 1) ? to - 64 * i : 64;
    const std::uint64_t mask =
        (high - low == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (high - low)) - 1) << low;
    const std::uint64_t bits = a.w[i] & mask;
    zeros = zeros && bits == 0;
    ones = ones && bits == mask;
  }
  return zeros || ones;
}

}  // namespace angles::soft::detail

#endif  // ANGLES_SOFT_LIMBS_H
