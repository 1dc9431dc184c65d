// The quick reader of every syntax, two ways. Where the CPU has SSE2 (every
// x86-64), without a branch on the bytes of a line that is read: its bytes
// are classed sixteen at a time into bit masks (blanks, commas, field
// bytes), the rules between the fields are checked on the masks, the
// fields' starts and ends are taken from them in order, and each field's
// digits are valued sixteen lanes at a time, its sign, prefix and base
// looked up. Elsewhere a field is found as the general reader finds it (the
// run of bytes up to the next blank, comma or odd byte, eight bytes at a
// time), its sign and prefix are looked at, and its digits are then checked
// and gathered a word at a time from the field's end: each byte's digit
// value, then pairs, fours and eights combined by multiplications within
// their lanes, as for decimal text (decimal_text.h), with the base as the
// multiplier.
#include "src/app/quick_move.h"

#include <cstddef>
#include <cstdint>

#include "src/angles/wide/compiler_support.h"
#include "src/app/decimal_text.h"
#include "src/app/plain_values.h"
#include "src/app/quick_vectors.h"

namespace angles::app::quick {

namespace {

using decimal::kOnes;
using decimal::kTops;

constexpr std::size_t kShortestMove = 2 * kMoveFieldCount - 1;

// A base's digits: the highest decimal digit's byte plus one, whether the
// letters a..f and A..F are digits, and the base to the powers 1, 2, 4
// and 8 (the multipliers of the combining steps and between words). At
// most kMaxWords words of digits: the magnitude of so many stays below
// 2^64, so its comparison with the limit is exact.
struct Base {
  unsigned digitEnd;
  bool letters;
  unsigned maxWords;
  std::uint64_t b1, b2, b4, b8;
};
constexpr Base kBase10{'0' + 10, false, 2, 10, 100, 10000, 100000000};
constexpr Base kBase16{'0' + 10, true, 2, 16, 256, 65536, std::uint64_t{1} << 32};
constexpr Base kBase8{'0' + 8, false, 2, 8, 64, 4096, std::uint64_t{1} << 24};
constexpr Base kBase2{'0' + 2, false, 4, 2, 4, 16, 256};

// The top bit of each byte whose low seven bits are at least n (n in
// 1..0x80); every byte of a field is below 0x7F, so no lane carries.
ANGLES_ALWAYS_INLINE std::uint64_t atLeast(std::uint64_t w, unsigned n) {
  return (w + kOnes * (0x80 - n)) & kTops;
}

// The bytes of a word that end a field: a blank or any byte below 0x21, a
// comma, 0x7F or a byte from 0x80 on. A borrow may set flags above a true
// one, never below it, so the lowest is exact.
ANGLES_ALWAYS_INLINE std::uint64_t fieldEnds(std::uint64_t w) {
  const std::uint64_t comma = w ^ (kOnes * 0x2C);
  const std::uint64_t del = w ^ (kOnes * 0x7F);
  return (((w - kOnes * 0x21) & ~w) | ((comma - kOnes) & ~comma) | ((del - kOnes) & ~del) | w) &
         kTops;
}

// Where the field that starts at `i` ends: the first byte from `i` on that
// is no field byte, or the end.
ANGLES_ALWAYS_INLINE std::size_t fieldEnd(const char* bytes, std::size_t size, std::size_t i) {
  for (; i + 8 <= size; i += 8) {
    const std::uint64_t flags = fieldEnds(decimal::loadWord(bytes + i));
    if (flags != 0) return i + static_cast<std::size_t>(compiler::trailingZeros(flags)) / 8;
  }
  if (i < size) {
    // The last bytes, in the word that ends the line. The bytes before `i`
    // in it are made field bytes first (a flag among them could borrow into
    // the bytes after them), then moved out.
    const std::size_t back = 8 - (size - i);
    const std::uint64_t before = ~std::uint64_t{0} >> (8 * (8 - back));
    const std::uint64_t w =
        (decimal::loadWord(bytes + size - 8) & ~before) | (kOnes * 'A' & before);
    const std::uint64_t flags = fieldEnds(w) >> (8 * back);
    if (flags != 0) return i + static_cast<std::size_t>(compiler::trailingZeros(flags)) / 8;
  }
  return size;
}

constexpr std::uint64_t topBytes(std::size_t k) {
  return k == 0 ? 0 : ~std::uint64_t{0} << (8 * (8 - k));
}

// The value of the digits of one word (the field's digits in its top
// `count` bytes, 1..8, the bytes below them cleared), or false if one is
// not a digit of the base.
ANGLES_ALWAYS_INLINE bool wordValue(std::uint64_t w, std::size_t count, const Base& base,
                                    std::uint64_t& value) {
  const std::uint64_t keep = topBytes(count);
  const std::uint64_t tops = keep & kTops;
  const std::uint64_t digit = atLeast(w, '0') & ~atLeast(w, base.digitEnd);
  std::uint64_t valid = digit;
  std::uint64_t nibbles = w & (kOnes * 0x0F);
  if (base.letters) {
    const std::uint64_t lower = w | (kOnes * 0x20);
    const std::uint64_t letter = atLeast(lower, 'a') & ~atLeast(lower, 'f' + 1);
    valid |= letter;
    nibbles += (letter >> 7) * 9;
  }
  if ((valid & tops) != tops) return false;
  std::uint64_t x = nibbles & keep;
  x = (x * base.b1 + (x >> 8)) & 0x00FF00FF00FF00FFu;
  x = (x * base.b2 + (x >> 16)) & 0x0000FFFF0000FFFFu;
  value = (x * base.b4 + (x >> 32)) & 0xFFFFFFFFu;
  return true;
}

// The magnitude of the digits that end at `end`, `count` of them (at least
// one), or false if there are too many or one is not a digit.
ANGLES_ALWAYS_INLINE bool magnitudeOf(const char* bytes, std::size_t end, std::size_t count,
                                      const Base& base, std::uint64_t& magnitude) {
  if (count > std::size_t{8} * base.maxWords) return false;
  std::uint64_t scale = 1;
  magnitude = 0;
  for (;;) {
    const std::size_t here = count < 8 ? count : 8;
    std::uint64_t value = 0;
    if (!wordValue(plain::wordEndingAt(bytes, end), here, base, value)) return false;
    magnitude += value * scale;
    count -= here;
    if (count == 0) return true;
    end -= 8;
    scale *= base.b8;
  }
}

// The value of the digits [from, end) of a field in `base`, with or without
// a '-' before them, or false.
ANGLES_ALWAYS_INLINE bool digitsValue(const char* bytes, std::size_t from, std::size_t end,
                                      const Base& base, bool negative, std::int32_t& value) {
  if (from == end) return false;
  std::uint64_t magnitude = 0;
  if (!magnitudeOf(bytes, end, end - from, base, magnitude)) return false;
  const std::uint64_t limit = base.b1 != 10 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
  if (magnitude > limit) return false;
  // The magnitude as a 32-bit pattern, negated modulo 2^32 after a '-',
  // read as signed (as parseCoordinate reads it).
  const auto low = static_cast<std::uint32_t>(magnitude);
  const std::uint32_t pattern = negative ? 0u - low : low;
  value = pattern <= 0x7FFFFFFFu ? static_cast<std::int32_t>(pattern)
                                 : -static_cast<std::int32_t>(~pattern) - 1;
  return true;
}

// The value of the field [start, end), not empty, or false. Each base has
// its own copy of the digits' reading, its multipliers constants.
ANGLES_ALWAYS_INLINE bool fieldValue(const char* bytes, std::size_t start, std::size_t end,
                                     std::int32_t& value) {
  std::size_t i = start;
  const char sign = bytes[i];
  const bool negative = sign == '-';
  i += static_cast<std::size_t>(negative || sign == '+');
  if (i == end) return false;
  switch (bytes[i]) {
    case '$':
    case 'x':
    case 'X':
      return digitsValue(bytes, i + 1, end, kBase16, negative, value);
    case '%':
      return digitsValue(bytes, i + 1, end, kBase2, negative, value);
    case '&':
      return digitsValue(bytes, i + 1, end, kBase8, negative, value);
    case '0':
      if (i + 1 < end && (bytes[i + 1] | 0x20) == 'x') {
        return digitsValue(bytes, i + 2, end, kBase16, negative, value);
      }
      break;
    default:
      break;
  }
  return digitsValue(bytes, i, end, kBase10, negative, value);
}

ANGLES_ALWAYS_INLINE bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Where there are vectors, kept compiled (and so checked) but not called.
[[maybe_unused]] ANGLES_ALWAYS_INLINE bool readByWords(std::string_view line,
                                                       std::int32_t (&values)[kMoveFieldCount]) {
  const char* const bytes = line.data();
  const std::size_t size = line.size();
  static_assert(kShortestMove >= 8, "a word fits in every line read");
  if (size < kShortestMove || size > kLongestQuickLine) return false;
  std::size_t i = 0;
  for (std::size_t f = 0; f < kMoveFieldCount; ++f) {
    // Before a field: blanks, and between two fields perhaps one comma with
    // blanks around it. The field must start right there: a second comma
    // (an empty field) or an odd byte is the general reader's.
    while (i < size && isBlank(bytes[i])) ++i;
    if (f > 0 && i < size && bytes[i] == ',') {
      ++i;
      while (i < size && isBlank(bytes[i])) ++i;
    }
    const std::size_t start = i;
    i = fieldEnd(bytes, size, i);
    if (i == start || !fieldValue(bytes, start, i, values[f])) return false;
  }
  while (i < size && isBlank(bytes[i])) ++i;
  return i == size;
}

}  // namespace

bool readQuickMove(std::string_view line, std::int32_t (&values)[kMoveFieldCount]) {
#if ANGLES_QUICK_VECTORS
  return vectors::readByVectors(line, values);
#else
  return readByWords(line, values);
#endif
}

}  // namespace angles::app::quick
