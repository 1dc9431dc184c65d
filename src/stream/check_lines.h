// The commonest lines of a check, read from the classes of their bytes: a
// result line or a CSV row of angles-batch whose coordinates are of one to
// eight bytes and whose angles are of one to three digits, as the programs
// write them. Each line's bytes are classed in vectors from its first byte,
// its end is found from those classes rather than by reading it to the end,
// and its fields' places from the runs of digits and '-', so that no line
// waits for the reading of the one before it and no branch depends on the
// lengths of its numbers. Any other line is left to the general reader
// (check_chunk.cpp), which decides every line the same way.
#ifndef ANGLES_STREAM_CHECK_LINES_H
#define ANGLES_STREAM_CHECK_LINES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "angles/direction_angles.h"
#include "angles/many_moves.h"
#include "src/angles/wide/compiler_support.h"
#include "src/app/decimal_text.h"
#include "src/app/line_blocks.h"
#include "src/app/plain_values.h"

namespace angles::stream::check {

#if ANGLES_APP_LINE_SSE2
#define ANGLES_STREAM_CHECK_LINES 1

// The bytes classed from a line's first byte on: the line's end is looked
// for among them, and the coordinates are found among the first 64.
constexpr std::size_t kClassedBytes = 80;
// The bytes that must be readable from the line's start (the angles are read
// with a 16-byte load at most 64 bytes in), and before it (each coordinate
// is read from the word that ends with it).
constexpr std::size_t kBytesAfter = 96;
constexpr std::size_t kBytesBefore = 8;

// One form: the text before the first coordinate, between the start's
// third and the end's first, and those before each angle.
struct Form {
  std::size_t lead;        // 1 ("[") or 0
  std::size_t arrow;       // 6 ("] => [") or 1 (",")
  std::uint64_t first;     // the bytes before uX, as a word, and how many
  std::size_t firstSize;   // of them
  std::uint32_t second;    // the bytes before uY
  std::size_t secondSize;  // 4 or 1
};

namespace detail {

ANGLES_ALWAYS_INLINE std::uint64_t maskAt(__m128i flags, std::size_t block) {
  return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(flags))} << (16 * block);
}

ANGLES_ALWAYS_INLINE __m128i isDigit(__m128i v) {
  const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  return _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
}

// A word of text as its bytes (the first byte in the low bits).
constexpr std::uint64_t textWord(const char* text, std::size_t size) {
  std::uint64_t w = 0;
  for (std::size_t k = size; k > 0; --k) w = (w << 8) | static_cast<unsigned char>(text[k - 1]);
  return w;
}

ANGLES_ALWAYS_INLINE std::size_t lowest(std::uint64_t bits) {
  return static_cast<std::size_t>(static_cast<unsigned>(compiler::trailingZeros(bits)));
}

// Bit `position`, none from 64 on.
ANGLES_ALWAYS_INLINE std::uint64_t bitAt(std::size_t position) {
  return static_cast<std::uint64_t>(position < 64) << (position & 63);
}

// The value of an angle of 1..3 digits that ends at `end`, from the word
// that ends there.
ANGLES_ALWAYS_INLINE std::int32_t angleValue(const char* end, std::size_t digits) {
  const std::uint64_t word = app::decimal::loadWord(end - 8) &
                             app::plain::vectors::kFieldMasks.of[digits] &
                             (app::decimal::kOnes * 0x0F);
  return static_cast<std::int32_t>(app::decimal::valueOf(word));
}

}  // namespace detail

inline constexpr Form kResultForm{
    1, 6, detail::textWord("]: uX=", 6), 6, static_cast<std::uint32_t>(detail::textWord(" uY=", 4)),
    4};
inline constexpr Form kCsvForm{0, 1, ',', 1, ',', 1};

// The line that starts at `at` (kBytesBefore readable before it and
// kBytesAfter after it) read in `form`: the start of the next line, or null
// when it is not such a line of that form, which may leave `move` and
// `angles` changed.
// The line ends at its LF, perhaps after a CR.
template <const Form& kForm>
ANGLES_ALWAYS_INLINE const char* quickLine(const char* at, Move& move, Angles& angles) {
  using namespace app::plain::vectors;
  std::uint64_t numbers = 0;  // digits and '-'
  std::uint64_t minus = 0;
  std::uint64_t zeros = 0;
  std::uint64_t lineFeeds = 0;
  for (std::size_t block = 0; block < 4; ++block) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * block));
    const __m128i isMinus = _mm_cmpeq_epi8(v, _mm_set1_epi8('-'));
    numbers |= detail::maskAt(_mm_or_si128(detail::isDigit(v), isMinus), block);
    minus |= detail::maskAt(isMinus, block);
    zeros |= detail::maskAt(_mm_cmpeq_epi8(v, _mm_set1_epi8('0')), block);
    lineFeeds |= detail::maskAt(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), block);
  }
  const auto lateFeeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 64)), _mm_set1_epi8('\n'))));
  if ((lineFeeds | lateFeeds) == 0) return nullptr;
  const std::size_t feed =
      lineFeeds != 0 ? detail::lowest(lineFeeds) : 64 + detail::lowest(lateFeeds);
  const std::size_t size = feed - static_cast<std::size_t>(feed != 0 && at[feed - 1] == '\r');

  // The last byte of each run of digits and '-' (a run that reaches the
  // 64th byte is not known to end there, and is none of these lines').
  const std::uint64_t lasts = numbers & ~(numbers >> 1);
  const std::uint64_t l1 = lasts & (lasts - 1);
  const std::uint64_t l2 = l1 & (l1 - 1);
  const std::uint64_t l3 = l2 & (l2 - 1);
  const std::uint64_t l4 = l3 & (l3 - 1);
  if (l4 == 0 || (l4 & (l4 - 1)) == 0) return nullptr;  // fewer than six runs
  const std::uint64_t l5 = l4 & (l4 - 1);
  const std::size_t e[6] = {detail::lowest(lasts) + 1, detail::lowest(l1) + 1,
                            detail::lowest(l2) + 1,    detail::lowest(l3) + 1,
                            detail::lowest(l4) + 1,    detail::lowest(l5) + 1};
  const std::size_t s[6] = {kForm.lead, e[0] + 1, e[1] + 1, e[2] + kForm.arrow, e[3] + 1, e[4] + 1};
  const std::size_t coordinatesEnd = e[5];
  if (coordinatesEnd > 63 || size > coordinatesEnd + 16 || size < coordinatesEnd + 4) {
    return nullptr;
  }
  // The runs before the coordinates' end start where the literals between
  // them end, and are numbers as formatDecimal writes them: a '-' only
  // first and before a digit other than '0', no other leading '0'.
  const std::uint64_t before = detail::bitAt(coordinatesEnd) - 1;
  const std::uint64_t starts = numbers & ~(numbers << 1) & before;
  const std::uint64_t expected = detail::bitAt(s[0]) | detail::bitAt(s[1]) | detail::bitAt(s[2]) |
                                 detail::bitAt(s[3]) | detail::bitAt(s[4]) | detail::bitAt(s[5]);
  const std::uint64_t ownMinus = minus & before;
  const std::uint64_t single = starts & lasts;
  const std::uint64_t odd = (ownMinus & ~starts) | (ownMinus & lasts) |
                            (zeros & ((starts & ~ownMinus & ~single) | (ownMinus << 1)));
  const std::size_t lengths = (e[0] - s[0] - 1) | (e[1] - s[1] - 1) | (e[2] - s[2] - 1) |
                              (e[3] - s[3] - 1) | (e[4] - s[4] - 1) | (e[5] - s[5] - 1);
  bool literals = at[e[0]] == ',' && at[e[1]] == ',' && at[e[3]] == ',' && at[e[4]] == ',';
  if (kForm.lead == 1) {
    literals =
        literals && at[0] == '[' &&
        (app::decimal::loadWord(at + e[2]) & 0xFFFFFFFFFFFFu) == detail::textWord("] => [", 6);
  } else {
    literals = literals && at[e[2]] == ',';
  }
  if ((app::plain::bit(starts != expected) | app::plain::bit(odd != 0) |
       app::plain::bit(lengths > 7) | app::plain::bit(!literals)) != 0) {
    return nullptr;
  }

  // The angles: the first literal, 1..3 digits, the second, 1..3 digits and
  // the line's end.
  const char* const tail = at + coordinatesEnd;
  const std::size_t tailSize = size - coordinatesEnd;
  const auto digits = static_cast<unsigned>(
      _mm_movemask_epi8(detail::isDigit(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tail)))));
  const std::uint64_t firstMask = (std::uint64_t{1} << (8 * kForm.firstSize)) - 1;
  const std::size_t a = detail::lowest(~(std::uint64_t{digits} >> kForm.firstSize));
  const std::size_t secondAt = kForm.firstSize + a;
  const std::size_t bStart = secondAt + kForm.secondSize;
  const std::size_t b = tailSize - bStart;  // wraps to a large value when negative
  std::uint32_t second;
  std::memcpy(&second, tail + secondAt, sizeof second);
  const std::uint32_t secondMask = kForm.secondSize == 4 ? 0xFFFFFFFFu : 0xFFu;
  const unsigned bDigits = (digits >> bStart) & ((1u << (b & 3)) - 1);
  if ((app::plain::bit((app::decimal::loadWord(tail) & firstMask) != kForm.first) |
       app::plain::bit(a - 1 > 2) | app::plain::bit(b - 1 > 2) |
       app::plain::bit((second & secondMask) != kForm.second) |
       app::plain::bit(bDigits != (1u << (b & 3)) - 1)) != 0) {
    return nullptr;
  }
  if ((app::plain::bit(a > 1 && tail[kForm.firstSize] == '0') |
       app::plain::bit(b > 1 && tail[bStart] == '0')) != 0) {
    return nullptr;
  }
  angles.uX = detail::angleValue(tail + secondAt, a);
  angles.uY = detail::angleValue(tail + tailSize, b);

  // The coordinates, each from the word that ends with it, two to a vector.
  const auto wordAt = [at](std::size_t end) { return app::plain::vectors::wordAt(at + end - 8); };
  const FieldPair ab = fieldPair(wordAt(e[0]), wordAt(e[1]), e[0] - s[0], e[1] - s[1]);
  const FieldPair cd = fieldPair(wordAt(e[2]), wordAt(e[3]), e[2] - s[2], e[3] - s[3]);
  const FieldPair ef = fieldPair(wordAt(e[4]), wordAt(e[5]), e[4] - s[4], e[5] - s[5]);
  const __m128i efFours = fours(ef.digits);
  const __m128i abcd =
      signed32(eights(fours(ab.digits), fours(cd.digits)), signs(ab.minus, cd.minus));
  const __m128i efef = signed32(eights(efFours, efFours), signs(ef.minus, ef.minus));
  Point& startPoint = move.startPoint;
  Point& endPoint = move.endPoint;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&startPoint.x), abcd);
  startPoint.z = _mm_cvtsi128_si32(_mm_srli_si128(abcd, 8));
  endPoint.x = _mm_cvtsi128_si32(_mm_srli_si128(abcd, 12));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&endPoint.y), efef);
  return at + feed + 1;
}

#else
#define ANGLES_STREAM_CHECK_LINES 0
#endif

}  // namespace angles::stream::check

#endif  // ANGLES_STREAM_CHECK_LINES_H
