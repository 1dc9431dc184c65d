#include "angles/app/move_line.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "src/angles/wide/compiler_support.h"
#include "src/app/decimal_text.h"

// The SSE2 of every x86-64 CPU classifies sixteen bytes of a line at once;
// other targets, and a build without extensions, take eight at a time in a
// word.
#if defined(__SSE2__) && !ANGLES_EXTENSIONS_NONE
#define ANGLES_BATCH_LINE_SSE2 1
#include <emmintrin.h>
#else
#define ANGLES_BATCH_LINE_SSE2 0
#endif

namespace angles::app {

namespace {

// A comparison as a bit, for the checks that combine several without a
// branch on each (whether a field fits is a coin toss on mixed input).
constexpr unsigned bit(bool condition) { return condition ? 1u : 0u; }

constexpr std::size_t kFieldCount = 6;
constexpr std::size_t kShownFieldLength = 40;

// `flags` is not zero: some byte of the word is flagged.
std::size_t lowestFlaggedByte(std::uint64_t flags) {
  return static_cast<std::size_t>(compiler::trailingZeros(flags)) / 8;
}

// Each byte's part in a line, looked up once per byte in the one pass over it.
enum ByteClass : unsigned char { kFieldByte, kBlankByte, kCommaByte, kOddByte };

struct ByteClasses {
  ByteClass of[256];
  constexpr ByteClasses() : of() {
    for (int c = 0; c < 256; ++c) of[c] = c >= 32 && c <= 126 ? kFieldByte : kOddByte;
    of[static_cast<unsigned char>(' ')] = kBlankByte;
    of[static_cast<unsigned char>('\t')] = kBlankByte;
    of[static_cast<unsigned char>(',')] = kCommaByte;
  }
};
constexpr ByteClasses kClasses;

ByteClass classOf(std::string_view line, std::size_t i) {
  return kClasses.of[static_cast<unsigned char>(line[i])];
}

// The end of the field that starts at `i`: the first byte from `i` on that
// is not a field byte, or the end of the line. Eight bytes at a time where
// eight remain, with the usual word tricks: a byte's top bit is set in
// `flags` when the byte is below 0x21, is 0x2C (comma) or 0x7F, or is 0x80
// or above. A borrow may set flags above a true one, never below it, so the
// lowest flag is exact. A field then usually ends within one step, with no
// branch per byte to mispredict at its end.
std::size_t fieldEnd(std::string_view line, std::size_t i) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kTops = 0x8080808080808080u;
  const std::size_t end = line.size();
  for (; i + 8 <= end; i += 8) {
    const std::uint64_t w = decimal::loadWord(line.data() + i);
    const std::uint64_t comma = w ^ (kOnes * 0x2C);
    const std::uint64_t del = w ^ (kOnes * 0x7F);
    const std::uint64_t flags =
        (((w - kOnes * 0x21) & ~w) | ((comma - kOnes) & ~comma) | ((del - kOnes) & ~del) | w) &
        kTops;
    if (flags != 0) return i + lowestFlaggedByte(flags);
  }
  while (i < end && classOf(line, i) == kFieldByte) ++i;
  return i;
}

MoveLine rejected(LineKind kind, std::size_t position) {
  MoveLine line{};
  line.kind = kind;
  line.position = position;
  return line;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  if (text.size() > kShownFieldLength) {
    out.append(text.substr(0, kShownFieldLength));
    out += "...";
  } else {
    out.append(text);
  }
  out += '"';
  return out;
}

MoveLine oddByteIn(std::string_view line) {
  std::size_t i = 0;
  while (classOf(line, i) != kOddByte) ++i;
  MoveLine odd = rejected(LineKind::oddByte, i + 1);
  odd.byte = static_cast<unsigned char>(line[i]);
  return odd;
}

// The common form of a move, read without a branch on its digits: six
// fields of at most eleven bytes, each digits with perhaps a '-' before
// them, separated by one space or one comma, nothing before the first or
// after the last. Every byte of such a line is looked at: each is classed
// as a digit, a separator, a '-' or none of them, a block of bytes at a
// time, and the separators, '-' and '0' bytes among the line's first 64 are
// gathered one bit per byte, on which the rules of the form are checked (a
// byte from 64 on can only be the last field's, so it must be a digit).
// What is left for each field is its value, which is compared with its
// limit exactly (2147483647, or 2147483648 after a '-'), as parseCoordinate
// does for plain decimal, so the line is a move exactly when the general
// reader finds one, with the same values. Any other line is left to the
// general reader.
constexpr std::size_t kLongestPlainField = 11;  // '-' and ten digits
constexpr std::size_t kShortestMove = 2 * kFieldCount - 1;
constexpr std::size_t kLongestPlainMove = (kLongestPlainField + 1) * kFieldCount - 1;  // 71

// Separators are looked for among the line's first 64 bytes only: the
// fifth ends at most 5 * 12 - 1 = 59 bytes in when no field passes eleven
// bytes, and the bytes after it are the last field's, each checked there.
constexpr std::size_t kSeparatorWindow = 64;

// A line of up to 16 bytes (fields of a digit or two, as in a small
// domain) is looked at in a window of its own size: two words rather than
// eight.
constexpr std::size_t kShortWindow = 16;

// `a` when `pick` is false, else `b`, as arithmetic: where the choice goes
// either way line by line, a branch would be mispredicted.
ANGLES_ALWAYS_INLINE std::size_t select(bool pick, std::size_t a, std::size_t b) {
  return a ^ ((a ^ b) & (std::size_t{0} - static_cast<std::size_t>(pick)));
}

// A line of the common form: its six values, where its fields end, and
// whether each is written as formatDecimal writes its value.
struct PlainMove {
  std::int32_t values[kFieldCount];
  std::uint8_t ends[kFieldCount];
  bool canonical;
};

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

#if ANGLES_BATCH_LINE_SSE2
// The same classes sixteen bytes at a time, each byte compared at once.
class VectorBlocks {
 public:
  static constexpr std::size_t kWidth = 16;
  static constexpr bool kExactSeparators = true;

  ANGLES_ALWAYS_INLINE BlockMarks classify(const char* bytes) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i d = _mm_sub_epi8(v, zero);
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);  // d <= 9
    const __m128i isSeparator =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
    const __m128i isMinus = _mm_cmpeq_epi8(v, _mm_set1_epi8('-'));
    valid_ = _mm_and_si128(valid_, _mm_or_si128(isDigit, _mm_or_si128(isSeparator, isMinus)));
    return {maskOf(isSeparator), maskOf(isMinus), maskOf(_mm_cmpeq_epi8(v, zero))};
  }

  bool allValid() const { return _mm_movemask_epi8(valid_) == 0xFFFF; }

 private:
  static ANGLES_ALWAYS_INLINE std::uint64_t maskOf(__m128i flags) {
    return static_cast<unsigned>(_mm_movemask_epi8(flags));
  }

  __m128i valid_ = _mm_set1_epi8(-1);
};
#endif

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
constexpr DigitLayout kDigitLayout;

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
                                   const std::size_t (&e)[kFieldCount - 1],
                                   std::int32_t (&v)[kFieldCount]) {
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
  v[0] = v0;
  v[1] = v1;
  v[2] = v2;
  v[3] = v3;
  v[4] = v4;
  v[5] = v5;
  return true;
}

ANGLES_ALWAYS_INLINE bool isSeparator(char c) { return c == ' ' || c == ','; }

// The marks of the line's first bytes (all of them in a shorter line), each at its own position in
// the line, gathered from the blocks that start at 0, kWidth, 2 kWidth and so on. A block that
// would pass the end of the line is moved back to end with it, so that every load lies inside the
// line and an overlap gives the same bits for the same bytes. The blocks are written out as a fold:
// a loop's exit would be another branch.
template <class Blocks, std::size_t... kBlock>
ANGLES_ALWAYS_INLINE BlockMarks windowMarks(Blocks& blocks, const char* bytes, std::size_t size,
                                            std::index_sequence<kBlock...>) {
  BlockMarks window{0, 0, 0};
  const auto add = [&](std::size_t at) {
    const std::size_t from = select(at + Blocks::kWidth > size, at, size - Blocks::kWidth);
    const BlockMarks marks = blocks.classify(bytes + from);
    window.separators |= marks.separators << from;
    window.minus |= marks.minus << from;
    window.zeros |= marks.zeros << from;
  };
  (add(kBlock * Blocks::kWidth), ...);
  return window;
}

// The reading of the common form, a line of at least Blocks::kWidth bytes,
// its separators looked for among its first kWindow bytes (kSeparatorWindow,
// or all of them when it has no more than kWindow).
template <class Blocks, std::size_t kWindow>
bool readPlainMoveBy(const char* bytes, std::size_t size, PlainMove& move) {
  constexpr std::size_t kWidth = Blocks::kWidth;
  static_assert(kWindow <= 64 && kWindow % kWidth == 0,
                "one bit per byte of the window, in whole blocks");
  Blocks blocks;
  const BlockMarks window =
      windowMarks(blocks, bytes, size, std::make_index_sequence<kWindow / kWidth>());
  const std::uint64_t separators = window.separators;
  const std::uint64_t minus = window.minus;
  // The line's last block, for the bytes from 64 on: none may be a
  // separator or a '-'.
  const BlockMarks last = blocks.classify(bytes + size - kWidth);
  if (!blocks.allValid()) return false;
  if (size > kWindow && ((last.separators | last.minus) >> (kWidth + kWindow - size)) != 0) {
    return false;
  }

  // Exactly five separators; where the blocks give the bytes below '-' for
  // them, each of the five must then be a ' ' or a ',', and no other byte
  // of the window is below '-'.
  const std::uint64_t s1 = separators & (separators - 1);
  const std::uint64_t s2 = s1 & (s1 - 1);
  const std::uint64_t s3 = s2 & (s2 - 1);
  const std::uint64_t s4 = s3 & (s3 - 1);
  if (s4 == 0 || (s4 & (s4 - 1)) != 0) return false;
  const auto at = [](std::uint64_t bits) {
    return static_cast<std::size_t>(compiler::trailingZeros(bits));
  };
  const std::size_t e0 = at(separators);
  const std::size_t e1 = at(s1);
  const std::size_t e2 = at(s2);
  const std::size_t e3 = at(s3);
  const std::size_t e4 = at(s4);
  if (!Blocks::kExactSeparators &&
      (bit(!isSeparator(bytes[e0])) | bit(!isSeparator(bytes[e1])) | bit(!isSeparator(bytes[e2])) |
       bit(!isSeparator(bytes[e3])) | bit(!isSeparator(bytes[e4]))) != 0) {
    return false;
  }
  // Fields of 1..11 bytes; so the last starts at most 60 bytes in, and each
  // bit looked at below has the bit of the byte after it in the window.
  const std::size_t m = kLongestPlainField - 1;
  if ((bit(e0 - 1 > m) | bit(e1 - e0 - 2 > m) | bit(e2 - e1 - 2 > m) | bit(e3 - e2 - 2 > m) |
       bit(e4 - e3 - 2 > m) | bit(size - e4 - 2 > m)) != 0) {
    return false;
  }
  // A '-' only first in its field, and a digit after it: a byte that is
  // neither a separator nor past the end (nor a '-', which would not be
  // first in its field).
  const std::uint64_t starts = 1 | (separators << 1);
  const std::uint64_t lastByte = size <= kWindow ? std::uint64_t{1} << (size - 1) : 0;
  const std::uint64_t beforeNoDigit = (separators >> 1) | lastByte;
  if ((minus & ~starts) != 0 || (minus & beforeNoDigit) != 0) return false;
  // Written as formatDecimal writes it unless a field starts with a '0'
  // before another digit, or with "-0".
  const std::uint64_t odd =
      (window.zeros & starts & ~beforeNoDigit) | (minus & (window.zeros >> 1));

  // Lines whose fields all fit in a word (as those of a small domain do)
  // read each in one; the choice is made once a line, and goes the same way
  // for line after line of one kind.
  const std::size_t e[kFieldCount - 1] = {e0, e1, e2, e3, e4};
  const bool narrow = (bit(e0 <= 8) & bit(e1 - e0 <= 9) & bit(e2 - e1 <= 9) & bit(e3 - e2 <= 9) &
                       bit(e4 - e3 <= 9) & bit(size - e4 <= 9)) != 0;
  if (!(narrow ? checkedValues<false>(bytes, size, e, move.values)
               : checkedValues<true>(bytes, size, e, move.values))) {
    return false;
  }
  move.ends[0] = static_cast<std::uint8_t>(e0);
  move.ends[1] = static_cast<std::uint8_t>(e1);
  move.ends[2] = static_cast<std::uint8_t>(e2);
  move.ends[3] = static_cast<std::uint8_t>(e3);
  move.ends[4] = static_cast<std::uint8_t>(e4);
  move.ends[5] = static_cast<std::uint8_t>(size);
  move.canonical = odd == 0;
  return true;
}

// Where there are vectors, only short lines are classed a word at a time.
bool readPlainMove(std::string_view line, PlainMove& move) {
  const std::size_t size = line.size();
  if (size < kShortestMove || size > kLongestPlainMove) return false;
  static_assert(kShortestMove >= WordBlocks::kWidth, "a word fits in every line read");
  if (size <= kShortWindow) {
    return readPlainMoveBy<WordBlocks, kShortWindow>(line.data(), size, move);
  }
#if ANGLES_BATCH_LINE_SSE2
  return readPlainMoveBy<VectorBlocks, kSeparatorWindow>(line.data(), size, move);
#else
  return readPlainMoveBy<WordBlocks, kSeparatorWindow>(line.data(), size, move);
#endif
}

// Any line, with every rule and every reason.
MoveLine readAnyLine(std::string_view line) {
  const std::size_t end = line.size();
  std::size_t i = 0;
  while (i < end && classOf(line, i) == kBlankByte) ++i;
  if (i == end) return rejected(LineKind::blank, 0);

  // A field is the run up to the next blank or comma; after it come blanks,
  // at most one comma and more blanks. A comma always opens another field,
  // even an empty one at the end of the line. The pass covers the whole
  // line, so it sees every odd byte.
  // Left uninitialised: only the first `count` are ever read, and clearing
  // them would cost more per line than the rest of the bookkeeping.
  std::size_t starts[kFieldCount];
  std::size_t lengths[kFieldCount];
  std::size_t count = 0;
  bool odd = false;
  for (;;) {
    const std::size_t start = i;
    i = fieldEnd(line, i);
    ByteClass c = kBlankByte;
    if (count < kFieldCount) {
      starts[count] = start;
      lengths[count] = i - start;
    }
    ++count;
    while (i < end && (c = classOf(line, i)) == kBlankByte) ++i;
    if (i == end) break;
    if (c == kOddByte) {
      odd = true;
      ++i;  // it ends the field; the count no longer matters
    } else if (c == kCommaByte) {
      ++i;
      while (i < end && classOf(line, i) == kBlankByte) ++i;
    }
  }
  if (odd) return oddByteIn(line);
  if (count != kFieldCount) return rejected(LineKind::fieldCount, count);

  std::int32_t values[kFieldCount];
  for (std::size_t f = 0; f < kFieldCount; ++f) {
    const std::string_view field = line.substr(starts[f], lengths[f]);
    const CoordinateParse parsed = parseCoordinate(field);
    if (!parsed.accepted()) {
      MoveLine bad = rejected(LineKind::badField, f + 1);
      bad.field = field;
      bad.parse = parsed.outcome;
      return bad;
    }
    values[f] = parsed.value;
  }
  return {LineKind::move,
          {values[0], values[1], values[2]},
          {values[3], values[4], values[5]},
          0,
          0,
          {},
          ParseOutcome::accepted};
}

}  // namespace

MoveLine readMoveLine(std::string_view line) {
  PlainMove m;
  if (readPlainMove(line, m)) {
    const std::int32_t* v = m.values;
    return {LineKind::move,        {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, 0, 0, {},
            ParseOutcome::accepted};
  }
  return readAnyLine(line);
}

bool readMoveText(std::string_view line, Point& startPoint, Point& endPoint, MoveText& text) {
  PlainMove m;
  if (readPlainMove(line, m)) {
    const std::int32_t* v = m.values;
    startPoint = {v[0], v[1], v[2]};
    endPoint = {v[3], v[4], v[5]};
    text.bytes = m.canonical ? line.data() : nullptr;
    std::memcpy(text.ends, m.ends, sizeof text.ends);
    return true;
  }
  text.bytes = nullptr;
  const MoveLine read = readAnyLine(line);
  if (read.kind != LineKind::move) return false;
  startPoint = read.startPoint;
  endPoint = read.endPoint;
  return true;
}

bool readMove(std::string_view line, Point& startPoint, Point& endPoint) {
  MoveText text;
  return readMoveText(line, startPoint, endPoint, text);
}

std::string rejectionReason(const MoveLine& line) {
  const std::string position = std::to_string(line.position);
  switch (line.kind) {
    case LineKind::tooLong:
      return "the line is longer than " + std::to_string(kMaxLineLength) + " bytes";
    case LineKind::oddByte: {
      static const char kHex[] = "0123456789ABCDEF";
      const std::string hex = {kHex[line.byte >> 4], kHex[line.byte & 0xFu]};
      return "byte 0x" + hex + " at column " + position + " is neither printable ASCII nor a tab";
    }
    case LineKind::fieldCount:
      return position + (line.position == 1 ? " field" : " fields") + " where 6 are expected";
    case LineKind::badField:
      if (line.field.empty()) return "field " + position + " is empty";
      if (line.parse == ParseOutcome::tooLong) {
        return "field " + position + " is longer than " + std::to_string(kMaxCoordinateLength) +
               " bytes";
      }
      if (line.parse == ParseOutcome::outOfRange) {
        return "field " + position + " " + quoted(line.field) + " is out of range";
      }
      return "field " + position + " " + quoted(line.field) + " is not a coordinate";
    case LineKind::move:
    case LineKind::blank:
      break;
  }
  return {};
}

}  // namespace angles::app
