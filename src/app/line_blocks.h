// The byte classes of the common form of a move line (plain_move.cpp), a
// block of bytes at a time: which bytes may be separators, which are '-' and
// which '0', one bit per byte, and whether every byte was one the form
// allows. A word of eight bytes on every target; sixteen at once where the
// CPU has vectors.
#ifndef ANGLES_APP_LINE_BLOCKS_H
#define ANGLES_APP_LINE_BLOCKS_H

#include <cstddef>
#include <cstdint>

#include "src/angles/wide/compiler_support.h"
#include "src/app/decimal_text.h"

// The SSE2 of every x86-64 CPU classifies sixteen bytes of a line at once;
// other targets, and a build without extensions, take eight at a time in a
// word.
#if defined(__SSE2__) && !ANGLES_EXTENSIONS_NONE
#define ANGLES_APP_LINE_SSE2 1
#include <emmintrin.h>
#else
#define ANGLES_APP_LINE_SSE2 0
#endif

namespace angles::app::plain {

// The bytes of one block of the line that may be separators, and those
// that are '-' and '0', one bit per byte, the block's first byte in bit 0.
struct BlockMarks {
  std::uint64_t separators;
  std::uint64_t minus;
  std::uint64_t zeros;
};

// The byte classes eight bytes at a time, in a word, for every target.
// Each class is a range of a byte's low seven bits, told by whether adding
// a constant carries into the top bit (never past it, 0x7F + 0x53 being
// below 0x100), and a byte whose own top bit is set is none of them. The
// bytes below '-' stand for the separators, which saves comparisons; they
// are ' ' and ',' and no digit and no '-', and the reader checks that each
// of the five it finds is a ' ' or a ','.
class WordBlocks {
 public:
  static constexpr std::size_t kWidth = 8;
  static constexpr bool kExactSeparators = false;

  ANGLES_ALWAYS_INLINE BlockMarks classify(const char* bytes) {
    const std::uint64_t w = decimal::loadWord(bytes);
    const std::uint64_t low = w & ~decimal::kTops;
    // Flagged when the low seven bits are at least n: low + (0x80 - n).
    const auto atLeast = [low](unsigned n) { return low + decimal::kOnes * (0x80 - n); };
    const std::uint64_t belowMinus = ~atLeast('-') & decimal::kTops;
    const std::uint64_t upToMinus = ~atLeast('-' + 1) & decimal::kTops;
    const std::uint64_t fromZero = atLeast('0') & decimal::kTops;
    const std::uint64_t digits = fromZero & ~atLeast('9' + 1);
    invalid_ |= (~(upToMinus | digits) | w) & decimal::kTops;
    return {gatherTops(belowMinus), gatherTops(upToMinus & ~belowMinus),
            gatherTops(fromZero & ~atLeast('0' + 1))};
  }

  // Whether every byte classified so far was a digit, a '-' or a byte below
  // it (of which the separators are two).
  bool allValid() const { return invalid_ == 0; }

 private:
  // The top bits of a word's bytes gathered into its low 8 bits, byte k to
  // bit k (the multiplier's terms never meet below bit 56).
  static ANGLES_ALWAYS_INLINE std::uint64_t gatherTops(std::uint64_t flags) {
    return ((flags >> 7) * 0x0102040810204080u) >> 56;
  }

  std::uint64_t invalid_ = 0;
};

#if ANGLES_APP_LINE_SSE2
// The classes of sixteen bytes, each byte compared at once: all ones in a
// byte's lane where it is of the class.
struct ByteClasses {
  __m128i separator;  // ' ' or ','
  __m128i minus;
  __m128i zero;
  __m128i allowed;  // a digit, a separator or a '-'
};

ANGLES_ALWAYS_INLINE ByteClasses classesOf(__m128i v) {
  const __m128i zero = _mm_cmpeq_epi8(v, _mm_set1_epi8('0'));
  const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);  // d <= 9
  const __m128i isSeparator =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
  const __m128i isMinus = _mm_cmpeq_epi8(v, _mm_set1_epi8('-'));
  return {isSeparator, isMinus, zero, _mm_or_si128(isDigit, _mm_or_si128(isSeparator, isMinus))};
}

// The same classes sixteen bytes at a time, each byte compared at once.
class VectorBlocks {
 public:
  static constexpr std::size_t kWidth = 16;
  static constexpr bool kExactSeparators = true;

  ANGLES_ALWAYS_INLINE BlockMarks classify(const char* bytes) {
    const ByteClasses c = classesOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
    valid_ = _mm_and_si128(valid_, c.allowed);
    return {maskOf(c.separator), maskOf(c.minus), maskOf(c.zero)};
  }

  bool allValid() const { return _mm_movemask_epi8(valid_) == 0xFFFF; }

 private:
  static ANGLES_ALWAYS_INLINE std::uint64_t maskOf(__m128i flags) {
    return static_cast<unsigned>(_mm_movemask_epi8(flags));
  }

  __m128i valid_ = _mm_set1_epi8(-1);
};
#endif

// The classes of 64 bytes of a chunk of lines at once, for the pass that
// finds the lines and their fields together (each byte classed once): the
// separators, the '-' and '0' bytes, and the others (a byte that is no
// digit, no separator and no '-', the line end among them), byte k in bit
// k. Exact for every byte on every target.
struct ChunkBlockMarks {
  std::uint64_t separators;
  std::uint64_t minus;
  std::uint64_t zeros;
  std::uint64_t others;
};

#if ANGLES_APP_LINE_SSE2
namespace blocks {

ANGLES_ALWAYS_INLINE std::uint64_t maskAt(__m128i flags, std::size_t block) {
  return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(flags))} << (16 * block);
}

}  // namespace blocks

ANGLES_ALWAYS_INLINE ChunkBlockMarks classifyChunkBlock(const char* bytes) {
  ChunkBlockMarks marks{0, 0, 0, 0};
  std::uint64_t allowed = 0;
  for (std::size_t block = 0; block < 4; ++block) {
    const ByteClasses c =
        classesOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * block)));
    marks.separators |= blocks::maskAt(c.separator, block);
    marks.minus |= blocks::maskAt(c.minus, block);
    marks.zeros |= blocks::maskAt(c.zero, block);
    allowed |= blocks::maskAt(c.allowed, block);
  }
  marks.others = ~allowed;
  return marks;
}
#else
namespace blocks {

// The top bit of each byte of `w` that equals `c`, exactly: no borrow
// crosses a byte.
ANGLES_ALWAYS_INLINE std::uint64_t equalTops(std::uint64_t w, unsigned char c) {
  const std::uint64_t t = w ^ (decimal::kOnes * c);
  const std::uint64_t low = ~decimal::kTops;
  return ~(((t & low) + low) | t) & decimal::kTops;
}

// The top bits of a word's bytes gathered into its low 8 bits, byte k to
// bit k.
ANGLES_ALWAYS_INLINE std::uint64_t gatherTops(std::uint64_t flags) {
  return ((flags >> 7) * 0x0102040810204080u) >> 56;
}

}  // namespace blocks

ANGLES_ALWAYS_INLINE ChunkBlockMarks classifyChunkBlock(const char* bytes) {
  ChunkBlockMarks marks{0, 0, 0, 0};
  for (int word = 0; word < 8; ++word) {
    const std::uint64_t w = decimal::loadWord(bytes + 8 * word);
    const std::uint64_t low = w & ~decimal::kTops;
    // A digit: low seven bits in '0'..'9' and the top bit clear.
    const std::uint64_t fromZero = low + decimal::kOnes * (0x80 - '0');
    const std::uint64_t pastNine = low + decimal::kOnes * (0x80 - '9' - 1);
    const std::uint64_t digits = fromZero & ~pastNine & ~w & decimal::kTops;
    const std::uint64_t separators = blocks::equalTops(w, ' ') | blocks::equalTops(w, ',');
    const std::uint64_t minus = blocks::equalTops(w, '-');
    const int at = 8 * word;
    marks.separators |= blocks::gatherTops(separators) << at;
    marks.minus |= blocks::gatherTops(minus) << at;
    marks.zeros |= blocks::gatherTops(blocks::equalTops(w, '0')) << at;
    marks.others |= blocks::gatherTops(~(digits | separators | minus) & decimal::kTops) << at;
  }
  return marks;
}
#endif

}  // namespace angles::app::plain

#endif  // ANGLES_APP_LINE_BLOCKS_H
