// Exact binary-to-decimal conversion of m 2^k, in integer arithmetic only.
//
// The value v is divided by a power of ten 10^q chosen so that the integer
// part Q = floor(v / 10^q) has 22 to 26 digits, and whether anything was
// left over (the sticky bit) is kept: v / 10^q = m 2^(k - q) / 5^q, so Q
// comes from m by shifts and by multiplying or dividing by powers of five,
// each floor of a floor (floor(floor(x / a) / b) = floor(x / (a b)) on
// positive integers). Q's digits and the sticky bit then round to 21
// significant digits exactly; q only has to be about right.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "angles/explain.h"
#include "src/angles/digit_pairs.h"
#include "src/angles/unit/extended_format.h"
#include "src/angles/wide/compiler_support.h"

namespace angles {

namespace {

constexpr int kSignificantDigits = 21;

// The largest intermediate: m (64 bits) times 5^4975 (q for the least
// denormal, 2^-16445, about 10^-4951), below 2^11616; or m shifted left by
// k - q for the largest finite value, below 2^11480.
constexpr std::size_t kLimbs = 384;

// Thirteen fives: the largest power of five below 2^32.
constexpr std::uint32_t kFivesPerStep = 1220703125u;
constexpr int kFivesInStep = 13;

struct BigNumber {
  std::uint32_t limb[kLimbs];  // least significant first
  std::size_t size = 0;        // limbs in use; the top one is non-zero (or size 0)
  bool sticky = false;         // a non-zero part was dropped on the way

  void set(std::uint64_t m) {
    limb[0] = static_cast<std::uint32_t>(m);
    limb[1] = static_cast<std::uint32_t>(m >> 32);
    size = limb[1] != 0 ? 2 : (limb[0] != 0 ? 1 : 0);
  }

  void multiplySmall(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint64_t product = std::uint64_t{limb[i]} * factor + carry;
      limb[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limb[size++] = static_cast<std::uint32_t>(carry);
  }

  // Divides by `divisor` in place, toward zero; returns the remainder. A
  // constant divisor (the template) lets the compiler multiply instead.
  template <std::uint32_t kDivisor>
  std::uint32_t divideBy() {
    std::uint64_t rest = 0;
    for (std::size_t i = size; i-- > 0;) {
      const std::uint64_t part = (rest << 32) | limb[i];
      limb[i] = static_cast<std::uint32_t>(part / kDivisor);
      rest = part % kDivisor;
    }
    while (size > 0 && limb[size - 1] == 0) --size;
    return static_cast<std::uint32_t>(rest);
  }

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

  void multiplyByFives(int count) {
    for (; count >= kFivesInStep; count -= kFivesInStep) multiplySmall(kFivesPerStep);
    std::uint32_t rest = 1;
    for (; count > 0; --count) rest *= 5;
    if (rest != 1) multiplySmall(rest);
  }

  void divideByFives(int count) {
    for (; count >= kFivesInStep; count -= kFivesInStep) {
      sticky = divideBy<kFivesPerStep>() != 0 || sticky;
    }
    std::uint32_t rest = 1;
    for (; count > 0; --count) rest *= 5;
    if (rest != 1) sticky = divideSmall(rest) != 0 || sticky;
  }

  void shiftLeft(int bits) {
    const auto whole = static_cast<std::size_t>(bits / 32);
    const int part = bits % 32;
    if (size == 0) return;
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

  // Toward zero; the bits shifted out go into the sticky bit.
  void shiftRight(int bits) {
    const auto whole = static_cast<std::size_t>(bits / 32);
    const int part = bits % 32;
    if (whole >= size) {
      sticky = sticky || size > 0;
      size = 0;
      return;
    }
    for (std::size_t i = 0; i < whole; ++i) sticky = sticky || limb[i] != 0;
    for (std::size_t i = 0; i + whole < size; ++i) limb[i] = limb[i + whole];
    size -= whole;
    if (part > 0) {
      sticky = sticky || (limb[0] & ((std::uint32_t{1} << part) - 1)) != 0;
      for (std::size_t i = 0; i < size; ++i) {
        const std::uint32_t high = i + 1 < size ? limb[i + 1] << (32 - part) : 0;
        limb[i] = (limb[i] >> part) | high;
      }
    }
    while (size > 0 && limb[size - 1] == 0) --size;
  }
};

// floor(a / b) for b > 0, whatever the sign of a.
int floorDivide(long a, long b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }

int bitLength(std::uint64_t m) { return 64 - compiler::leadingZeros(m); }

#if ANGLES_HAVE_INT128
// 5^0 .. 5^27, each below 2^63.
constexpr int kLargestPower = 27;
struct PowersOfFive {
  std::uint64_t of[kLargestPower + 1];
  constexpr PowersOfFive() : of() {
    of[0] = 1;
    for (int i = 1; i <= kLargestPower; ++i) of[i] = of[i - 1] * 5;
  }
};
constexpr PowersOfFive kPowersOfFive;

using detail::digitPair;

// The eight digits of v (below 10^8), leading zeros included: four pairs,
// from quotients that do not wait on each other.
void eightDigits(std::uint32_t v, char* out) {
  const std::uint32_t high = v / 10000;
  const std::uint32_t low = v % 10000;
  std::memcpy(out, digitPair(high / 100), 2);
  std::memcpy(out + 2, digitPair(high % 100), 2);
  std::memcpy(out + 4, digitPair(low / 100), 2);
  std::memcpy(out + 6, digitPair(low % 100), 2);
}

#endif

#if ANGLES_HAVE_INT128
// Q / 10^18 for Q below 2^87, without a 128-bit division (a long one on
// most CPUs): an estimate from Q's top bits by one 64-bit division by a
// constant (a multiplication), then corrected on the exact remainder.
// Q / 2^30 is below 2^57, and 10^18 / 2^30 is 931322574.6...: dividing by
// 931322575 instead comes out low by less than 0.07, and dropping Q's low
// 30 bits by less than 1e-9, so the estimate is the quotient or one below.
// Integer work alone: no double (whose rounding and flags would be the
// caller's) is needed to find where to start.
std::uint32_t topDigits(compiler::NativeUInt128 q) {
  using Wide = compiler::NativeUInt128;
  constexpr std::uint64_t kTenTo18 = 1000000000000000000u;
  constexpr std::uint64_t kTenTo18OverTwoTo30 = 931322575u;  // rounded up
  auto estimate = static_cast<std::uint64_t>(q >> 30) / kTenTo18OverTwoTo30;
  Wide product = static_cast<Wide>(estimate) * kTenTo18;
  while (product > q) {
    --estimate;
    product -= kTenTo18;
  }
  while (q - product >= kTenTo18) {
    ++estimate;
    product += kTenTo18;
  }
  return static_cast<std::uint32_t>(estimate);
}
#endif

// The common case, values of about 10^-4 and more with k below 0 (every
// value an explanation shows but the offsets of the closest moves): Q as
// one 128-bit product m 5^-q shifted right, where the compiler has 128-bit
// words. False where it does not apply; the general path then does the
// same.
bool quotientOfSmallPower(std::uint64_t m, int k, int q, char*& first, bool& sticky) {
#if ANGLES_HAVE_INT128
  using Wide = compiler::NativeUInt128;
  if (q > 0 || -q > kLargestPower || q - k < 0 || q - k > 127) return false;
  const Wide product = static_cast<Wide>(m) * kPowersOfFive.of[-q];
  const int shift = q - k;
  const Wide quotient = shift == 0 ? product : product >> shift;
  sticky = shift != 0 && (product & ((static_cast<Wide>(1) << shift) - 1)) != 0;
  // Q has 22 to 26 digits: its top 4 to 8 above 10^18, then 18.
  constexpr std::uint64_t kTenTo18 = 1000000000000000000u;
  constexpr std::uint64_t kTenTo16 = 10000000000000000u;
  constexpr std::uint64_t kTenTo8 = 100000000u;
  const std::uint32_t high = topDigits(quotient);
  const auto low = static_cast<std::uint64_t>(quotient - static_cast<Wide>(high) * kTenTo18);
  char* at = first - 26;
  eightDigits(high, at);
  const auto top = static_cast<std::uint32_t>(low / kTenTo16);
  const std::uint64_t rest = low % kTenTo16;
  std::memcpy(at + 8, digitPair(top), 2);
  eightDigits(static_cast<std::uint32_t>(rest / kTenTo8), at + 10);
  eightDigits(static_cast<std::uint32_t>(rest % kTenTo8), at + 18);
  while (*at == '0') ++at;
  first = at;
  return true;
#else
  static_cast<void>(m);
  static_cast<void>(k);
  static_cast<void>(q);
  static_cast<void>(first);
  static_cast<void>(sticky);
  return false;
#endif
}

}  // namespace

std::size_t formatDyadicDecimal(bool negative, std::uint64_t m, int k, char* out) {
  char* at = out;
  if (negative) *at++ = '-';
  if (m == 0) {
    *at++ = '0';
    *at = '\0';
    return static_cast<std::size_t>(at - out);
  }
  // floor(log2 v) is x; floor(log10 v) lies within one of x log10(2), which
  // 78913 / 2^18 gives to within 0.02 over the whole range. With
  // q = that - 23, Q = floor(v / 10^q) has 22 to 26 digits.
  const long x = bitLength(m) - 1 + k;
  const int q = floorDivide(x * 78913L, 1L << 18) - 23;
  // Q's digits, most significant first (26 at most: three groups of nine),
  // and whether a non-zero part of v / 10^q was dropped.
  char digits[27];
  char* end = digits + sizeof digits;
  char* first = end;
  bool sticky = false;
  if (!quotientOfSmallPower(m, k, q, first, sticky)) {
    BigNumber n;
    n.set(m);
    // v / 10^q = m 2^(k - q) 5^-q.
    if (q <= 0) n.multiplyByFives(-q);
    if (k - q >= 0) {
      n.shiftLeft(k - q);
    } else {
      n.shiftRight(q - k);
    }
    if (q > 0) n.divideByFives(q);
    sticky = n.sticky;
    while (n.size > 0) {
      std::uint32_t group = n.divideBy<1000000000u>();
      const bool last = n.size == 0;
      for (int i = 0; i < 9 && (!last || group != 0); ++i) {
        *--first = static_cast<char>('0' + group % 10);
        group /= 10;
      }
    }
  }
  const auto count = static_cast<std::size_t>(end - first);
  int exponent = static_cast<int>(count) - 1 + q;  // of the leading digit

  // Round to nearest on the exact tail, ties to even.
  char kept[kSignificantDigits];
  std::memcpy(kept, first, kSignificantDigits);
  const char next = first[kSignificantDigits];
  bool above = next > '5';
  if (next == '5') {
    bool rest = sticky;
    for (std::size_t i = kSignificantDigits + 1; i < count && !rest; ++i) rest = first[i] != '0';
    above = rest || (kept[kSignificantDigits - 1] - '0') % 2 == 1;
  }
  if (above) {
    int i = kSignificantDigits;
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) {
      // 999...9 rounded up: 1000...0, one decimal place higher.
      kept[0] = '1';
      ++exponent;
    } else {
      ++kept[i - 1];
    }
  }
  const char* const digitsOut = kept;

  if (exponent >= -20 && exponent <= 20) {
    if (exponent >= 0) {
      const auto whole = static_cast<std::size_t>(exponent) + 1;
      std::memcpy(at, digitsOut, whole);
      at += whole;
      if (whole < kSignificantDigits) {
        *at++ = '.';
        std::memcpy(at, digitsOut + whole, kSignificantDigits - whole);
        at += kSignificantDigits - whole;
      }
    } else {
      *at++ = '0';
      *at++ = '.';
      for (int i = -1; i > exponent; --i) *at++ = '0';
      std::memcpy(at, digitsOut, kSignificantDigits);
      at += kSignificantDigits;
    }
  } else {
    *at++ = digitsOut[0];
    *at++ = '.';
    std::memcpy(at, digitsOut + 1, kSignificantDigits - 1);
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
  const bool negative = format::signBit(signExponent);
  const std::uint64_t significand = value.significand();
  if (format::exponentField(signExponent) == format::kMaxExponent) {
    // The integer bit aside, a zero fraction is an infinity; anything else
    // (a NaN, or an encoding the unit refuses) is not a number.
    const char* text = (significand << 1) == 0 ? (negative ? "-inf" : "inf") : "nan";
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length + 1);
    return length;
  }
  return formatDyadicDecimal(negative, significand, format::lastPlaceExponent(signExponent), out);
}

ExtendedView viewOf(Extended value) {
  ExtendedView view;
  view.negative = format::signBit(value.signExponent());
  view.biasedExponent = static_cast<std::uint16_t>(format::exponentField(value.signExponent()));
  view.significand = value.significand();
  formatExtendedDecimal(value, view.decimal);
  return view;
}

}  // namespace angles
