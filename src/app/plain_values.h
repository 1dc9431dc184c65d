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
#include "src/app/line_blocks.h"

namespace angles::app::plain {

constexpr std::size_t kLongestPlainField = 11;  // '-' and ten digits
constexpr std::size_t kShortestMove = 2 * kMoveFieldCount - 1;
constexpr std::size_t kLongestPlainMove = (kLongestPlainField + 1) * kMoveFieldCount - 1;  // 71

// A comparison as a bit, for the checks that combine several without a
// branch on each (whether a field fits is a coin toss on mixed input).
constexpr unsigned bit(bool condition) { return condition ? 1u : 0u; }

// `a` when `pick` is false, else `b`, as arithmetic: where the choice goes
// either way line by line, a branch would be mispredicted.
ANGLES_ALWAYS_INLINE std::size_t select(bool pick, std::size_t a, std::size_t b) {
  return a ^ ((a ^ b) & (std::size_t{0} - static_cast<std::size_t>(pick)));
}

// The field ends of a line of the common form, from the marks of its
// separators: false unless exactly five bits are set, else their positions
// in `e`, lowest first. Each bit is cleared from a copy in turn, so that
// the five positions come without a loop.
ANGLES_ALWAYS_INLINE bool fiveSeparators(std::uint64_t separators,
                                         std::size_t (&e)[kMoveFieldCount - 1]) {
  const std::uint64_t s1 = separators & (separators - 1);
  const std::uint64_t s2 = s1 & (s1 - 1);
  const std::uint64_t s3 = s2 & (s2 - 1);
  const std::uint64_t s4 = s3 & (s3 - 1);
  if (s4 == 0 || (s4 & (s4 - 1)) != 0) return false;
  const auto at = [](std::uint64_t bits) {
    return static_cast<std::size_t>(static_cast<unsigned>(compiler::trailingZeros(bits)));
  };
  e[0] = at(separators);
  e[1] = at(s1);
  e[2] = at(s2);
  e[3] = at(s3);
  e[4] = at(s4);
  return true;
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

#if ANGLES_APP_LINE_SSE2
// The six values of a line whose fields are each at most eight bytes, sign
// included, and whose first two end at least eight bytes in, in vectors: the
// word that ends with each field (the first's moved up from the line's first
// word), two to a vector, its own bytes kept, and their digits combined
// into pairs, fours and eights by multiply-adds of 16-bit lanes. Such values
// are below 10^8, so none is out of range. A field's '-' counts its bytes
// in a sum of absolute differences, which becomes the sign's lane.
namespace vectors {

// For a field of L bytes (0..8), the top L bytes of the word that ends with
// it.
struct FieldMasks {
  std::uint64_t of[9];
  constexpr FieldMasks() : of() {
    for (std::size_t l = 1; l <= 8; ++l) of[l] = ~std::uint64_t{0} << (8 * (8 - l));
  }
};
inline constexpr FieldMasks kFieldMasks;

ANGLES_ALWAYS_INLINE __m128i wordAt(const void* at) {
  return _mm_loadl_epi64(static_cast<const __m128i*>(at));
}

// Two fields, each in the word that ends with it, their own bytes kept: the
// digits as 0..9 (the '-' and the bytes around the field 0), and the '-'
// bytes as 0xFF.
struct FieldPair {
  __m128i digits;
  __m128i minus;
};

ANGLES_ALWAYS_INLINE FieldPair fieldPair(__m128i first, __m128i second, std::size_t firstSize,
                                         std::size_t secondSize) {
  const __m128i mask =
      _mm_unpacklo_epi64(wordAt(&kFieldMasks.of[firstSize]), wordAt(&kFieldMasks.of[secondSize]));
  const __m128i kept = _mm_and_si128(_mm_unpacklo_epi64(first, second), mask);
  return {_mm_subs_epu8(kept, _mm_set1_epi8('0')), _mm_cmpeq_epi8(kept, _mm_set1_epi8('-'))};
}

// The four-digit halves of both fields' eight digits: 16-bit lanes of
// 10 d + d', then 32-bit lanes of 100 p + p'.
ANGLES_ALWAYS_INLINE __m128i fours(__m128i digits) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i tens = _mm_set1_epi32(0x0001000A);  // 16-bit lanes 10, 1
  const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), tens),
                                        _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), tens));
  return _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));  // 100, 1
}

// 32-bit lanes 10^4 h + l of the halves of two pairs of fields.
ANGLES_ALWAYS_INLINE __m128i eights(__m128i firstFours, __m128i secondFours) {
  return _mm_madd_epi16(_mm_packs_epi32(firstFours, secondFours),
                        _mm_set1_epi32(0x00012710));  // 10^4, 1
}

// 32-bit lanes of all ones where the field of two pairs has a '-'.
ANGLES_ALWAYS_INLINE __m128i signs(__m128i firstMinus, __m128i secondMinus) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i counts =
      _mm_packs_epi32(_mm_sad_epu8(firstMinus, zero), _mm_sad_epu8(secondMinus, zero));
  return _mm_cmpgt_epi32(counts, zero);
}

ANGLES_ALWAYS_INLINE __m128i signed32(__m128i magnitudes, __m128i negative) {
  return _mm_sub_epi32(_mm_xor_si128(magnitudes, negative), negative);
}

ANGLES_ALWAYS_INLINE __m128i signed64(__m128i magnitudes, __m128i negative) {
  return _mm_sub_epi64(_mm_xor_si128(magnitudes, negative), negative);
}

}  // namespace vectors

ANGLES_ALWAYS_INLINE void narrowValues(const char* bytes, std::size_t size,
                                       const std::size_t (&e)[kMoveFieldCount - 1],
                                       Point& startPoint, Point& endPoint) {
  using namespace vectors;
  const std::size_t first = e[0];
  const std::uint64_t firstBytes = decimal::loadWord(bytes) << (8 * (8 - first));
  const __m128i firstWord = _mm_set_epi64x(0, static_cast<long long>(firstBytes));
  const FieldPair ab = fieldPair(firstWord, wordAt(bytes + e[1] - 8), first, e[1] - e[0] - 1);
  const FieldPair cd = fieldPair(wordAt(bytes + e[2] - 8), wordAt(bytes + e[3] - 8),
                                 e[2] - e[1] - 1, e[3] - e[2] - 1);
  const FieldPair ef = fieldPair(wordAt(bytes + e[4] - 8), wordAt(bytes + size - 8),
                                 e[4] - e[3] - 1, size - e[4] - 1);
  const __m128i efFours = fours(ef.digits);
  const __m128i abcd =
      signed32(eights(fours(ab.digits), fours(cd.digits)), signs(ab.minus, cd.minus));
  const __m128i efef = signed32(eights(efFours, efFours), signs(ef.minus, ef.minus));
  // x, y of the start; its z and the end's x; the end's y, z.
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&startPoint.x), abcd);
  startPoint.z = _mm_cvtsi128_si32(_mm_srli_si128(abcd, 8));
  endPoint.x = _mm_cvtsi128_si32(_mm_srli_si128(abcd, 12));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&endPoint.y), efef);
}
#endif

#if ANGLES_APP_LINE_SSE2
// The values of a line's fields of 1..11 bytes, the second ending at least
// 16 bytes in, in vectors as narrowValues reads them: each field as two
// words, the one that ends with it (its last eight bytes or fewer) and the
// one before (the rest, up to three), in one vector; each pair of words
// gives the field's upper and lower digits in a 64-bit lane, and those
// make its magnitude, compared with its limit (2147483647, or 2147483648
// after a '-'). False when one is out of range.
namespace vectors {

// The field [end - size, end) as its two words, its own bytes kept. The
// first field's words are taken from the line's first word or two, moved up
// (wordEndingAt), the others' from the line directly.
ANGLES_ALWAYS_INLINE FieldPair wideField(__m128i upper, __m128i lower, std::size_t size) {
  const std::size_t lowerSize = size < 8 ? size : 8;
  return fieldPair(upper, lower, size - lowerSize, lowerSize);
}

// For a field of L bytes (0..11), the top L bytes of the 16 that end with
// it: its two words' masks at once.
struct WideFieldMasks {
  std::uint64_t of[kLongestPlainField + 1][2];  // the lower word's bytes second
  constexpr WideFieldMasks() : of() {
    for (std::size_t l = 0; l <= kLongestPlainField; ++l) {
      of[l][0] = kFieldMasks.of[l > 8 ? l - 8 : 0];
      of[l][1] = kFieldMasks.of[l < 8 ? l : 8];
    }
  }
};
alignas(16) inline constexpr WideFieldMasks kWideFieldMasks;

// wideField for a field that ends at least 16 bytes into the line: its two
// words in one load, their masks in another.
ANGLES_ALWAYS_INLINE FieldPair wideFieldAt(const char* bytes, std::size_t end, std::size_t size) {
  const __m128i kept =
      _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + end - 16)),
                    _mm_load_si128(reinterpret_cast<const __m128i*>(kWideFieldMasks.of[size])));
  return {_mm_subs_epu8(kept, _mm_set1_epi8('0')), _mm_cmpeq_epi8(kept, _mm_set1_epi8('-'))};
}

// 64-bit lanes: the magnitudes of two fields, from their digit pairs.
ANGLES_ALWAYS_INLINE __m128i magnitudes(__m128i eights) {
  return _mm_add_epi64(_mm_mul_epu32(eights, _mm_set1_epi32(100000000)),
                       _mm_srli_epi64(eights, 32));
}

// 64-bit lanes of all ones where the field has a '-', from the fields'
// '-' bytes.
ANGLES_ALWAYS_INLINE __m128i wideSigns(__m128i firstMinus, __m128i secondMinus) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i first = _mm_sad_epu8(firstMinus, zero);
  const __m128i second = _mm_sad_epu8(secondMinus, zero);
  const __m128i counts =
      _mm_add_epi64(_mm_unpacklo_epi64(first, second), _mm_unpackhi_epi64(first, second));
  return _mm_shuffle_epi32(_mm_cmpgt_epi32(counts, zero), _MM_SHUFFLE(2, 2, 0, 0));
}

// The bits of a magnitude past its limit, which are 0 exactly when it is in
// range: m + 2^31 - 1 < 2^32 after a '-', m + 2^31 < 2^32 otherwise (no
// magnitude reaches 2^40).
ANGLES_ALWAYS_INLINE __m128i pastLimit(__m128i magnitudes, __m128i negative) {
  const __m128i bias = _mm_add_epi64(_mm_set1_epi64x(std::int64_t{1} << 31), negative);
  return _mm_srli_epi64(_mm_add_epi64(magnitudes, bias), 32);
}

// The low 32 bits of the signed values of two pairs of fields, in order.
ANGLES_ALWAYS_INLINE __m128i lowHalves(__m128i first, __m128i second) {
  return _mm_unpacklo_epi64(_mm_shuffle_epi32(first, _MM_SHUFFLE(2, 0, 2, 0)),
                            _mm_shuffle_epi32(second, _MM_SHUFFLE(2, 0, 2, 0)));
}

}  // namespace vectors

ANGLES_ALWAYS_INLINE bool wideValues(const char* bytes, std::size_t size,
                                     const std::size_t (&e)[kMoveFieldCount - 1], Point& startPoint,
                                     Point& endPoint) {
  using namespace vectors;
  const auto field = [bytes](std::size_t end, std::size_t fieldSize) {
    return wideFieldAt(bytes, end, fieldSize);
  };
  const std::size_t first = e[0];
  const std::size_t upperEnd = first > 8 ? first - 8 : 1;  // any word when there is no upper part
  const FieldPair f0 =
      wideField(_mm_set_epi64x(0, static_cast<long long>(wordEndingAt(bytes, upperEnd))),
                _mm_set_epi64x(0, static_cast<long long>(wordEndingAt(bytes, first))), first);
  const FieldPair f1 = field(e[1], e[1] - e[0] - 1);
  const FieldPair f2 = field(e[2], e[2] - e[1] - 1);
  const FieldPair f3 = field(e[3], e[3] - e[2] - 1);
  const FieldPair f4 = field(e[4], e[4] - e[3] - 1);
  const FieldPair f5 = field(size, size - e[4] - 1);
  const __m128i m01 = magnitudes(eights(fours(f0.digits), fours(f1.digits)));
  const __m128i m23 = magnitudes(eights(fours(f2.digits), fours(f3.digits)));
  const __m128i m45 = magnitudes(eights(fours(f4.digits), fours(f5.digits)));
  const __m128i n01 = wideSigns(f0.minus, f1.minus);
  const __m128i n23 = wideSigns(f2.minus, f3.minus);
  const __m128i n45 = wideSigns(f4.minus, f5.minus);
  const __m128i past =
      _mm_or_si128(_mm_or_si128(pastLimit(m01, n01), pastLimit(m23, n23)), pastLimit(m45, n45));
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(past, _mm_setzero_si128())) != 0xFFFF) return false;
  const __m128i abcd = lowHalves(signed64(m01, n01), signed64(m23, n23));
  const __m128i ef = _mm_shuffle_epi32(signed64(m45, n45), _MM_SHUFFLE(2, 0, 2, 0));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&startPoint.x), abcd);
  startPoint.z = _mm_cvtsi128_si32(_mm_srli_si128(abcd, 8));
  endPoint.x = _mm_cvtsi128_si32(_mm_srli_si128(abcd, 12));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&endPoint.y), ef);
  return true;
}
#endif

#if ANGLES_APP_LINE_SSE2
// Six fields of up to eight bytes and their separators.
constexpr std::size_t kLongestNarrowMove = 9 * kMoveFieldCount - 1;  // 53

// The commonest moves, read from their marks: a line of the common form
// whose fields are of 1..8 bytes, the first two ending at least eight bytes
// in, so that each field lies in the word that ends with it (narrowValues).
// The rules of moveFromMarks on such a line, with fewer steps: the fields'
// lengths checked at once. False for every other line, which may still be
// of the common form.
ANGLES_ALWAYS_INLINE bool narrowMarkedMove(const char* bytes, std::size_t size,
                                           std::uint64_t separators, std::uint64_t minus,
                                           std::uint64_t zeros, Point& startPoint, Point& endPoint,
                                           MoveText& text) {
  std::size_t e[kMoveFieldCount - 1];
  if (!fiveSeparators(separators, e)) return false;
  // Each field's length less one, 0..7 for every field exactly when their
  // bits together stay below 8.
  const std::size_t lengths = (e[0] - 1) | (e[1] - e[0] - 2) | (e[2] - e[1] - 2) |
                              (e[3] - e[2] - 2) | (e[4] - e[3] - 2) | (size - e[4] - 2);
  if ((bit(lengths > 7) | bit(e[1] < 8)) != 0) return false;
  const std::uint64_t starts = 1 | (separators << 1);
  const std::uint64_t beforeNoDigit = (separators >> 1) | (std::uint64_t{1} << (size - 1));
  if ((minus & (~starts | beforeNoDigit)) != 0) return false;
  const std::uint64_t odd = (zeros & starts & ~beforeNoDigit) | (minus & (zeros >> 1));
  narrowValues(bytes, size, e, startPoint, endPoint);
  for (std::size_t f = 0; f < kMoveFieldCount - 1; ++f) {
    text.ends[f] = static_cast<std::uint8_t>(e[f]);
  }
  text.ends[5] = static_cast<std::uint8_t>(size);
  text.bytes = odd == 0 ? bytes : nullptr;
  return true;
}
#endif

}  // namespace angles::app::plain

#endif  // ANGLES_APP_PLAIN_VALUES_H
