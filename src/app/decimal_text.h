// Decimal digits eight at a time in one 64-bit word, for the result line, the
// CSV row and the field reader of angles-batch: the word's byte k is the k-th
// character of the text, whatever the CPU's byte order, so that a word is
// loaded from and stored to the text directly. No branch depends on the
// digits, so a stream of numbers of every length costs no mispredictions;
// the splits are multiplications by constants, each within its lanes (the
// bounds are given at each step), so no lane carries into the next.
#ifndef ANGLES_APP_DECIMAL_TEXT_H
#define ANGLES_APP_DECIMAL_TEXT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "src/angles/wide/compiler_support.h"

namespace angles::app::decimal {

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kTops = 0x8080808080808080u;

// Whether a word in memory has its least significant byte first, known to
// the compiler: then a word of text is one plain load or store. Elsewhere,
// and in a build without extensions, it is put together byte by byte, which
// optimisers do not always see through.
#if ANGLES_EXTENSIONS_MSVC || (ANGLES_EXTENSIONS_GNU && defined(__BYTE_ORDER__) && \
                               __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
#define ANGLES_WORDS_LITTLE_ENDIAN 1
#else
#define ANGLES_WORDS_LITTLE_ENDIAN 0
#endif

// Eight bytes of text as a word, the first in the least significant byte on
// every CPU.
ANGLES_ALWAYS_INLINE std::uint64_t loadWord(const char* bytes) {
#if ANGLES_WORDS_LITTLE_ENDIAN
  std::uint64_t w;
  std::memcpy(&w, bytes, 8);
  return w;
#else
  unsigned char b[8];
  std::memcpy(b, bytes, 8);
  std::uint64_t w = 0;
  for (int k = 7; k >= 0; --k) w = (w << 8) | b[k];
  return w;
#endif
}

// The inverse: the least significant byte at the lowest address.
ANGLES_ALWAYS_INLINE void storeWord(char* bytes, std::uint64_t w) {
#if ANGLES_WORDS_LITTLE_ENDIAN
  std::memcpy(bytes, &w, 8);
#else
  unsigned char b[8];
  for (int k = 0; k < 8; ++k) b[k] = static_cast<unsigned char>(w >> (8 * k));
  std::memcpy(bytes, b, 8);
#endif
}

// The eight decimal digits of `m` (below 10^8) as byte values 0..9, the most
// significant in the lowest byte, leading zeros included.
ANGLES_ALWAYS_INLINE std::uint64_t digitsOf(std::uint32_t m) {
  // m / 10^4 exactly for every m below 10^8 (the reciprocal's excess stays
  // below 10^-4 over that range).
  const std::uint64_t high = (std::uint64_t{m} * 109951163u) >> 40;
  // Two 32-bit lanes: the high four digits in the low lane, the low four in
  // the high lane, each below 10^4.
  const std::uint64_t fours = (std::uint64_t{m} << 32) - high * 42949672959999u;  // 10^4 * 2^32 - 1
  // Each lane / 100 (x * 5243 >> 19 is exact below 10^4, and the product
  // stays within its lane's 32 bits); then four 16-bit lanes, the higher pair
  // of each lane low.
  const std::uint64_t hundreds = ((fours * 5243u) >> 19) & 0x0000007F0000007Fu;
  const std::uint64_t pairs = (fours << 16) - hundreds * 6553599u;  // 100 * 2^16 - 1
  // Each 16-bit lane / 10 (x * 103 >> 10 is exact below 100 and stays within
  // 14 bits); then eight bytes, the tens low.
  const std::uint64_t tens = ((pairs * 103u) >> 10) & 0x000F000F000F000Fu;
  return (pairs << 8) - tens * 2559u;  // 10 * 2^8 - 1
}

// The value of eight digit bytes (each 0..9, the most significant in the
// lowest byte): pairs, then fours, then the whole, by multiplications whose
// partial sums stay within their lanes.
ANGLES_ALWAYS_INLINE std::uint32_t valueOf(std::uint64_t digits) {
  const std::uint64_t pairs = digits * 10 + (digits >> 8);  // byte 2k: 10 d[2k] + d[2k+1]
  const std::uint64_t even = pairs & 0x000000FF000000FFu;
  const std::uint64_t odd = (pairs >> 16) & 0x000000FF000000FFu;
  return static_cast<std::uint32_t>(
      (even * (100u + (1000000ull << 32)) + odd * (1u + (10000ull << 32))) >> 32);
}

// Any count (a line number, a number of lines) in decimal, at `out`, which
// has room for 20 digits; returns the end. Messages and reports only: the
// result lines' numbers go through the word-wide writers below.
inline char* appendCount(std::uint64_t value, char* out) {
  char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

// The magnitude from 10^8 on (up to 2^31), written in full: its one or two
// leading digits, then eight more.
inline char* appendLongMagnitude(std::uint32_t m, char* out) {
  const std::uint32_t head = m / 100000000u;  // 1..21
  const std::uint32_t rest = m % 100000000u;
  out[0] = static_cast<char>('0' + head / 10);
  out[1] = static_cast<char>('0' + head % 10);
  out += head >= 10 ? 2 : 1;
  if (head < 10) out[-1] = static_cast<char>('0' + head);
  storeWord(out, digitsOf(rest) + kOnes * '0');
  return out + 8;
}

// The decimal text of `value`, '-' first when negative; returns the end.
// Writes at most 11 bytes from `out`, the longest text, including bytes
// past the returned end (whose contents are then unspecified).
ANGLES_ALWAYS_INLINE char* appendDecimal(std::int32_t value, char* out) {
  // The sign without a branch: in a stream of moves it goes either way as
  // often. The '-' is always written and kept only for a negative value.
  const auto pattern = static_cast<std::uint32_t>(value);
  const std::uint32_t sign = pattern >> 31;
  const std::uint32_t magnitude = (pattern ^ (0u - sign)) + sign;  // -2147483648 too
  out[0] = '-';
  out += sign;
  if (magnitude >= 100000000u) return appendLongMagnitude(magnitude, out);
  const std::uint64_t digits = digitsOf(magnitude);
  // Leading zero digits are the low zero bytes; the last digit always stays.
  const int leading = compiler::trailingZeros(digits | (std::uint64_t{1} << 56)) / 8;
  storeWord(out, (digits + kOnes * '0') >> (8 * leading));
  return out + (8 - leading);
}

// The text of each angle 0..360, at most three digits, and its length, in
// four bytes that are stored whole.
struct AngleText {
  char digits[3];
  std::uint8_t size;
};

struct AngleTexts {
  static constexpr std::int32_t kLargest = 360;
  AngleText of[kLargest + 1];
  constexpr AngleTexts() : of() {
    for (std::int32_t a = 0; a <= kLargest; ++a) {
      AngleText& t = of[a];
      const char hundreds = static_cast<char>('0' + a / 100);
      const char tens = static_cast<char>('0' + a / 10 % 10);
      const char ones = static_cast<char>('0' + a % 10);
      if (a >= 100) {
        t = {{hundreds, tens, ones}, 3};
      } else if (a >= 10) {
        t = {{tens, ones, '0'}, 2};
      } else {
        t = {{ones, '0', '0'}, 1};
      }
    }
  }
};
inline constexpr AngleTexts kAngleTexts;

// appendDecimal for an angle, looked up when it lies in 0..360 (as every
// angle the computation gives does). The same bytes, the same room.
ANGLES_ALWAYS_INLINE char* appendAngle(std::int32_t angle, char* out) {
  if (static_cast<std::uint32_t>(angle) <= static_cast<std::uint32_t>(AngleTexts::kLargest)) {
    const AngleText& text = kAngleTexts.of[angle];
    std::memcpy(out, &text, sizeof text);
    return out + text.size;
  }
  return appendDecimal(angle, out);
}

// `size` bytes (at most 80) from `from` to `to`, in a few moves of fixed
// size that overlap where they must: no call, no loop, nothing read outside
// from[0 .. size) and nothing written outside to[0 .. size).
ANGLES_ALWAYS_INLINE void copyShort(char* to, const char* from, std::size_t size) {
  if (size >= 16 && size <= 48) {
    // Three moves whatever the size: the texts of three fields are about 32
    // bytes, and a test at 32 would go either way line by line. The middle
    // one overlaps the last where 32 bytes or fewer are copied.
    const std::size_t middle = size <= 32 ? size - 16 : 16;
    std::memcpy(to, from, 16);
    std::memcpy(to + middle, from + middle, 16);
    std::memcpy(to + size - 16, from + size - 16, 16);
  } else if (size >= 16) {
    std::memcpy(to, from, 16);
    if (size > 32) std::memcpy(to + 16, from + 16, 16);
    if (size > 48) std::memcpy(to + 32, from + 32, 16);
    if (size > 64) std::memcpy(to + 48, from + 48, 16);
    std::memcpy(to + size - 16, from + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else {
    for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
  }
}

}  // namespace angles::app::decimal

#endif  // ANGLES_APP_DECIMAL_TEXT_H
