// Exact binary-to-decimal conversion of m 2^k, in integer arithmetic only.
//
// The value is made an integer N with a known decimal point: for k < 0,
// m 2^k = m 5^-k / 10^-k, so N = m 5^-k has -k decimal places; for k >= 0,
// N = m 2^k has none. Every decimal digit of N is then found (dividing by
// 10^9 at a time), and the digit string is rounded to 21 significant digits
// on its exact tail. Nothing is estimated, so nothing needs correcting.
#include <cstring>

#include "angles/explain.h"

namespace angles {

namespace {

constexpr int kSignificantDigits = 21;

// The largest N: m below 2^64 times 5^16446 (the least exponent of a
// denormal, 1 - 16383 - 63) is below 2^(64 + 38186); m 2^16321 (the largest
// finite exponent) is below 2^16385.
constexpr std::size_t kLimbs = (64 + 38186) / 32 + 2;
// Its decimal digits: 38250 log10(2) < 11515.
constexpr std::size_t kDigits = 11530;

struct BigNumber {
  std::uint32_t limb[kLimbs];  // least significant first
  std::size_t size;            // limbs in use; the top one is non-zero (or size 0)

  void multiplySmall(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint64_t product = std::uint64_t{limb[i]} * factor + carry;
      limb[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limb[size++] = static_cast<std::uint32_t>(carry);
  }

  // Divides by `divisor` in place; returns the remainder.
  std::uint32_t divideSmall(std::uint32_t divisor) {
    std::uint64_t rest = 0;
    for (std::size_t i = size; i-- > 0;) {
      const std::uint64_t part = (rest << 32) | limb[i];
      limb[i] = static_cast<std::uint32_t>(part / divisor);
      rest = part % divisor;
    }
    while (size > 0 && limb[size - 1] == 0) --size;
    return static_cast<std::uint32_t>(rest);
  }

  void shiftLeft(int bits) {
    const std::size_t whole = static_cast<std::size_t>(bits) / 32;
    const int part = bits % 32;
    if (whole > 0) {
      for (std::size_t i = size; i-- > 0;) limb[i + whole] = limb[i];
      for (std::size_t i = 0; i < whole; ++i) limb[i] = 0;
      size += whole;
    }
    if (part > 0) {
      std::uint32_t carry = 0;
      for (std::size_t i = 0; i < size; ++i) {
        const std::uint32_t next = limb[i] >> (32 - part);
        limb[i] = (limb[i] << part) | carry;
        carry = next;
      }
      if (carry != 0) limb[size++] = carry;
    }
  }
};

// The decimal digits of N, most significant first, into `digits` (ASCII);
// returns how many. N is consumed.
std::size_t decimalDigits(BigNumber& n, char* digits) {
  // Groups of nine from the bottom, into the end of the buffer.
  char* end = digits + kDigits;
  char* at = end;
  while (n.size > 0) {
    std::uint32_t group = n.divideSmall(1000000000u);
    const bool last = n.size == 0;
    for (int i = 0; i < 9 && (!last || group != 0); ++i) {
      *--at = static_cast<char>('0' + group % 10);
      group /= 10;
    }
  }
  const auto count = static_cast<std::size_t>(end - at);
  std::memmove(digits, at, count);
  return count;
}

// Room for the extremes of the exponent (about 16 kB, on the caller's
// stack: nothing is allocated).
struct Scratch {
  BigNumber number;
  char digits[kDigits];
};

}  // namespace

std::size_t formatDyadicDecimal(bool negative, std::uint64_t m, int k, char* out) {
  char* at = out;
  if (negative) *at++ = '-';
  if (m == 0) {
    *at++ = '0';
    *at = '\0';
    return static_cast<std::size_t>(at - out);
  }
  Scratch s;
  BigNumber& n = s.number;
  n.limb[0] = static_cast<std::uint32_t>(m);
  n.limb[1] = static_cast<std::uint32_t>(m >> 32);
  n.size = n.limb[1] != 0 ? 2 : 1;
  int places = 0;  // decimal places of N
  if (k < 0) {
    // Times 5^-k, thirteen fives (1220703125 < 2^32) at a time.
    places = -k;
    int fives = places;
    for (; fives >= 13; fives -= 13) n.multiplySmall(1220703125u);
    std::uint32_t rest = 1;
    for (; fives > 0; --fives) rest *= 5;
    if (rest != 1) n.multiplySmall(rest);
  } else if (k > 0) {
    n.shiftLeft(k);
  }
  char* digits = s.digits;
  std::size_t count = decimalDigits(n, digits);
  int exponent = static_cast<int>(count) - 1 - places;  // of the leading digit

  // Round to nearest on the exact tail, ties to even.
  if (count > kSignificantDigits) {
    const char next = digits[kSignificantDigits];
    bool above = next > '5';
    if (next == '5') {
      bool sticky = false;
      for (std::size_t i = kSignificantDigits + 1; i < count && !sticky; ++i) {
        sticky = digits[i] != '0';
      }
      above = sticky || ((digits[kSignificantDigits - 1] - '0') % 2 == 1);
    }
    count = kSignificantDigits;
    if (above) {
      std::size_t i = count;
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0) {
        // 999...9 rounded up: 1000...0, one decimal place higher.
        digits[0] = '1';
        ++exponent;
      } else {
        ++digits[i - 1];
      }
    }
  }
  for (; count < kSignificantDigits; ++count) digits[count] = '0';

  if (exponent >= -20 && exponent <= 20) {
    if (exponent >= 0) {
      const auto whole = static_cast<std::size_t>(exponent) + 1;
      std::memcpy(at, digits, whole);
      at += whole;
      if (whole < kSignificantDigits) {
        *at++ = '.';
        std::memcpy(at, digits + whole, kSignificantDigits - whole);
        at += kSignificantDigits - whole;
      }
    } else {
      *at++ = '0';
      *at++ = '.';
      for (int i = -1; i > exponent; --i) *at++ = '0';
      std::memcpy(at, digits, kSignificantDigits);
      at += kSignificantDigits;
    }
  } else {
    *at++ = digits[0];
    *at++ = '.';
    std::memcpy(at, digits + 1, kSignificantDigits - 1);
    at += kSignificantDigits - 1;
    *at++ = 'e';
    *at++ = exponent < 0 ? '-' : '+';
    int magnitude = exponent < 0 ? -exponent : exponent;
    char reversed[8];
    int length = 0;
    do {
      reversed[length++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    while (length > 0) *at++ = reversed[--length];
  }
  *at = '\0';
  return static_cast<std::size_t>(at - out);
}

std::size_t formatExtendedDecimal(Extended value, char* out) {
  const std::uint16_t signExponent = value.signExponent();
  const bool negative = (signExponent & 0x8000u) != 0;
  const int biased = signExponent & 0x7FFF;
  const std::uint64_t significand = value.significand();
  if (biased == 0x7FFF) {
    // The integer bit aside, a zero fraction is an infinity; anything else
    // (a NaN, or an encoding the unit refuses) is not a number.
    const char* text = (significand << 1) == 0 ? (negative ? "-inf" : "inf") : "nan";
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length + 1);
    return length;
  }
  const int exponent = (biased == 0 ? 1 : biased) - 16383 - 63;
  return formatDyadicDecimal(negative, significand, exponent, out);
}

ExtendedView viewOf(Extended value) {
  ExtendedView view{};
  view.negative = (value.signExponent() & 0x8000u) != 0;
  view.biasedExponent = static_cast<std::uint16_t>(value.signExponent() & 0x7FFFu);
  view.significand = value.significand();
  formatExtendedDecimal(value, view.decimal);
  return view;
}

}  // namespace angles
