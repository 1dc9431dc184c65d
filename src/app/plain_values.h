// The values of the six fields of a line of the common form (plain_move.cpp),
// read without a branch on their digits: each field's digits are gathered
// from the word or two that end with it, and its value compared with its
// limit exactly (2147483647, or 2147483648 after a '-'), as parseCoordinate
// does for plain decimal.
#ifndef ANGLES_APP_PLAIN_VALUES_H
#define ANGLES_APP_PLAIN_VALUES_H

#include <cstddef>
#include <cstdint>

#include "angles/app/move_line.h"
#include "angles/direction_angles.h"
#include "src/angles/wide/compiler_support.h"
#include "src/app/decimal_text.h"

namespace angles::app::plain {

constexpr std::size_t kLongestPlainField = 11;  // '-' and ten digits

// `a` when `pick` is false, else `b`, as arithmetic: where the choice goes
// either way line by line, a branch would be mispredicted.
ANGLES_ALWAYS_INLINE std::size_t select(bool pick, std::size_t a, std::size_t b) {
  return a ^ ((a ^ b) & (std::size_t{0} - static_cast<std::size_t>(pick)));
}

// For a field of d digits (0..11), looked up rather than computed with
// shifts by variable counts (each of which has to go through one register
// on x86): the digit bytes among the sixteen that end with the field, the
// last eight (`low`) and the eight before them (`high`), and how far before
// the field's end `high` ends (8, or 0 when it is not needed).
struct DigitLayout {
  std::uint64_t low[kLongestPlainField + 1];
  std::uint64_t high[kLongestPlainField + 1];
  std::size_t highBack[kLongestPlainField + 1];
  // 2^(8 k): a word moved up by k bytes, as a multiplication.
  std::uint64_t up[8];
  constexpr DigitLayout() : low(), high(), highBack(), up() {
    for (std::size_t d = 0; d <= kLongestPlainField; ++d) {
      const std::size_t inLow = d < 8 ? d : 8;
      const std::size_t inHigh = d - inLow;
      low[d] = inLow == 0 ? 0 : ~std::uint64_t{0} << (8 * (8 - inLow));
      high[d] = inHigh == 0 ? 0 : ~std::uint64_t{0} << (8 * (8 - inHigh));
      highBack[d] = inHigh == 0 ? 0 : 8;
    }
    for (std::size_t k = 0; k < 8; ++k) up[k] = std::uint64_t{1} << (8 * k);
  }
};
inline constexpr DigitLayout kDigitLayout;

// The eight bytes of the line that end at `end` (1 <= end <= size, size at
// least 8) as a word, the byte before `end` in the top byte; where `end` is
// within the first eight bytes, the line's first word moved up (by a
// multiplication), zeros below.
ANGLES_ALWAYS_INLINE std::uint64_t wordEndingAt(const char* bytes, std::size_t end) {
  const std::size_t from = select(end < 8, end - 8, 0);
  return decimal::loadWord(bytes + from) * kDigitLayout.up[(from + 8 - end) & 7];
}

// The value of a field that is known to be a '-' or not, then digits, 1..11
// bytes in all (1..8 when not kWide); `bad` set when it is out of range.
template <bool kWide>
ANGLES_ALWAYS_INLINE std::int32_t checkedValue(const char* bytes, std::size_t start,
                                               std::size_t end, std::uint64_t& bad) {
  const bool negative = bytes[start] == '-';
  const std::size_t digitCount = end - start - static_cast<std::size_t>(negative);
  const std::uint64_t kDigitBits = decimal::kOnes * 0x0F;
  const std::uint64_t low = wordEndingAt(bytes, end);
  std::uint64_t magnitude = decimal::valueOf(low & kDigitLayout.low[digitCount] & kDigitBits);
  bool inRange = true;
  if (kWide) {
    // Any word of the line when the field has eight digits or fewer.
    const std::uint64_t high = wordEndingAt(bytes, end - kDigitLayout.highBack[digitCount]);
    magnitude +=
        std::uint64_t{decimal::valueOf(high & kDigitLayout.high[digitCount] & kDigitBits)} *
        100000000u;
    inRange = magnitude <= 0x7FFFFFFFu + static_cast<std::uint64_t>(negative);
    bad |= static_cast<std::uint64_t>(!inRange);
  }
  // Eight digits stay far below every limit; out of range, the value is kept
  // to 0 so that the narrowing below is exact. Within it, -2147483648 to
  // 2147483647.
  const auto sign = static_cast<std::int64_t>(negative);
  const std::int64_t value =
      ((static_cast<std::int64_t>(magnitude) ^ -sign) + sign) & -static_cast<std::int64_t>(inRange);
  return static_cast<std::int32_t>(value);
}

// The values of the six checked fields of a line, ended at e[0..4] and
// `size`; false if one is out of range. Not inlined: each width gets its
// registers to itself, where one function holding both would compute their
// common parts before the choice and run out of registers.
template <bool kWide>
ANGLES_NOINLINE bool checkedValues(const char* bytes, std::size_t size,
                                   const std::size_t (&e)[kMoveFieldCount - 1], Point& startPoint,
                                   Point& endPoint) {
  std::uint64_t bad = 0;
  // Stored only at the end: a store may alias the line's bytes, and the
  // loads after it would have to wait.
  const std::int32_t v0 = checkedValue<kWide>(bytes, 0, e[0], bad);
  const std::int32_t v1 = checkedValue<kWide>(bytes, e[0] + 1, e[1], bad);
  const std::int32_t v2 = checkedValue<kWide>(bytes, e[1] + 1, e[2], bad);
  const std::int32_t v3 = checkedValue<kWide>(bytes, e[2] + 1, e[3], bad);
  const std::int32_t v4 = checkedValue<kWide>(bytes, e[3] + 1, e[4], bad);
  const std::int32_t v5 = checkedValue<kWide>(bytes, e[4] + 1, size, bad);
  if (bad != 0) return false;
  startPoint = {v0, v1, v2};
  endPoint = {v3, v4, v5};
  return true;
}

}  // namespace angles::app::plain

#endif  // ANGLES_APP_PLAIN_VALUES_H
