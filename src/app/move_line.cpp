#include "angles/app/move_line.h"

#include <cstdint>
#include <cstring>

#include "angles/compiler_support.h"
#include "decimal_text.h"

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
// after the last. Every byte of such a line is looked at: its separators
// one by one, its fields whole. The value of each field is compared with
// its limit exactly (2147483647, or 2147483648 after a '-'), as
// parseCoordinate does for plain decimal, so the line is a move exactly when
// the general reader finds one, with the same values. Any other line is left
// to the general reader.
constexpr std::size_t kLongestPlainField = 11;  // '-' and ten digits
constexpr std::size_t kShortestMove = 2 * kFieldCount - 1;
constexpr std::size_t kLongestPlainMove = (kLongestPlainField + 1) * kFieldCount - 1;  // 71

// Separators are looked for among the line's first 64 bytes only: the
// fifth ends at most 5 * 12 - 1 = 59 bytes in when no field passes eleven
// bytes, and the bytes after it are the last field's, each checked there.
constexpr std::size_t kSeparatorWindow = 64;

// `a` when `pick` is false, else `b`, as arithmetic: where the choice goes
// either way line by line, a branch would be mispredicted.
ANGLES_ALWAYS_INLINE std::size_t select(bool pick, std::size_t a, std::size_t b) {
  return a ^ ((a ^ b) & (std::size_t{0} - static_cast<std::size_t>(pick)));
}

ANGLES_ALWAYS_INLINE std::uint64_t select64(bool pick, std::uint64_t a, std::uint64_t b) {
  return a ^ ((a ^ b) & (std::uint64_t{0} - static_cast<std::uint64_t>(pick)));
}

// Bytes below '-' (0x2D) flagged in their top bit, the top bit of the byte
// itself not looked at: ' ' and ',' among them, and no digit. Exact for every
// byte, the subtraction never borrowing.
std::uint64_t belowMinus(std::uint64_t w) {
  return ~((w | decimal::kTops) - decimal::kOnes * 0x2D) & decimal::kTops;
}

// The top bits of a word's bytes gathered into its low 8 bits, byte k to
// bit k (the multiplier's terms never meet below bit 56).
std::uint64_t gatherTops(std::uint64_t flags) { return ((flags >> 7) * 0x0102040810204080u) >> 56; }

// The bits of the bytes below '-' among the eight from `at`, placed at their
// own positions in the line; a word that would pass the end of the line is
// moved back to end with it, so that every load lies inside the line and an
// overlap gives the same bits for the same bytes.
ANGLES_ALWAYS_INLINE std::uint64_t belowMinusBits(const char* bytes, std::size_t size,
                                                  std::size_t at) {
  const std::size_t from = select(at + 8 > size, at, size - 8);
  return gatherTops(belowMinus(decimal::loadWord(bytes + from))) << from;
}

// One bit per byte among the first kSeparatorWindow (all of them in a
// shorter line) that may be a separator: every ' ' and ',' is flagged, and
// no digit and no '-'; other bytes may be flagged or not, for the caller
// rejects a flagged byte that is not a separator and a field byte that is
// not a digit or a leading '-'. The line has at least 8 bytes.
ANGLES_ALWAYS_INLINE std::uint64_t separatorCandidates(const char* bytes, std::size_t size) {
  // Eight words of the line at a time (written out, as are the fields
  // below: a loop's exit would be another branch).
  return belowMinusBits(bytes, size, 0) | belowMinusBits(bytes, size, 8) |
         belowMinusBits(bytes, size, 16) | belowMinusBits(bytes, size, 24) |
         belowMinusBits(bytes, size, 32) | belowMinusBits(bytes, size, 40) |
         belowMinusBits(bytes, size, 48) | belowMinusBits(bytes, size, 56);
}

// The eight bytes of the line that end at `end` (1 <= end <= size, size at
// least 8) as a word, the byte before `end` in the top byte; where `end` is
// within the first eight bytes, the line's first word moved up, zeros below.
ANGLES_ALWAYS_INLINE std::uint64_t wordEndingAt(const char* bytes, std::size_t end) {
  const std::size_t from = select(end < 8, end - 8, 0);
  return decimal::loadWord(bytes + from) << ((8 * (from + 8 - end)) & 63);
}

// The bytes from byte `k` of a word up, k = 0..8 (8: none), as a mask.
ANGLES_ALWAYS_INLINE std::uint64_t bytesFrom(std::size_t k) {
  return select64(k >= 8, ~std::uint64_t{0} << ((8 * k) & 63), 0);
}

// Byte `k` (0..7) of a word.
ANGLES_ALWAYS_INLINE std::uint64_t byteOf(std::uint64_t word, std::size_t k) {
  return (word >> ((8 * k) & 63)) & 0xFF;
}

// Each byte of `word` where `kept` is set a digit '0'..'9': not below 0x30,
// not above 0x39, top bit clear. The top bit of each other kept byte is set.
ANGLES_ALWAYS_INLINE std::uint64_t notDigits(std::uint64_t word, std::uint64_t kept) {
  const std::uint64_t digits = word & kept;
  const std::uint64_t low = digits & ~decimal::kTops;
  return (~(low + decimal::kOnes * 0x50) | (low + decimal::kOnes * 0x46) | digits) &
         decimal::kTops & kept;
}

// The field [start, end) of a plain line: its value, `bad` set unless it is
// 1..11 bytes of digits, the first of which may be a '-' before at least one
// digit, within its limit; `odd` set unless it is written as formatDecimal
// writes its value (no leading zero but in "0" itself, no "-0").
//
// The field is read as the sixteen bytes that end with it, `high` then
// `low`: its last (at most eight) bytes in `low`, the (at most three) before
// them in the top of `high`. A narrow reading (kWide false) is for a field
// known to be at most eight bytes long, and reads `low` alone.
template <bool kWide>
ANGLES_ALWAYS_INLINE std::int32_t plainField(const char* bytes, std::size_t start, std::size_t end,
                                             std::uint64_t& bad, std::uint64_t& odd) {
  const std::size_t length = end - start;
  const std::uint64_t low = wordEndingAt(bytes, end);
  std::uint64_t first;
  std::uint64_t high = 0;
  bool wide = false;
  if (kWide) {
    bad |= static_cast<std::uint64_t>(length - 1 > kLongestPlainField - 1);
    wide = length > 8;
    // Read for a wide field only; for the others any word of the line will do.
    high = wordEndingAt(bytes, select(wide, end, end - 8));
    // The first byte: byte 16 - length of the sixteen.
    first = select64(wide, byteOf(low, 8 - length), byteOf(high, 16 - length));
  } else {
    bad |= static_cast<std::uint64_t>(length - 1 > 8 - 1);
    first = byteOf(low, 8 - length);
  }
  const bool negative = first == '-';
  const std::size_t digitCount = length - static_cast<std::size_t>(negative);
  bad |= static_cast<std::uint64_t>(digitCount == 0);
  // The digits are the last digitCount bytes of the sixteen.
  const bool wideDigits = kWide && digitCount > 8;
  const std::uint64_t keptLow = bytesFrom(select(wideDigits, 8 - digitCount, 0));
  std::uint64_t firstDigit;
  std::uint64_t magnitude = decimal::valueOf(low & keptLow & (decimal::kOnes * 0x0F));
  bad |= notDigits(low, keptLow);
  if (kWide) {
    const std::uint64_t keptHigh = bytesFrom(select(wideDigits, 8, 16 - digitCount));
    bad |= notDigits(high, keptHigh);
    firstDigit = select64(wideDigits, byteOf(low, 8 - digitCount), byteOf(high, 16 - digitCount));
    magnitude +=
        std::uint64_t{decimal::valueOf(high & keptHigh & (decimal::kOnes * 0x0F))} * 100000000u;
  } else {
    firstDigit = byteOf(low, 8 - digitCount);
  }
  odd |= static_cast<std::uint64_t>(firstDigit == '0') &
         (static_cast<std::uint64_t>(digitCount > 1) | static_cast<std::uint64_t>(negative));
  // Eight digits stay far below every limit.
  const std::uint64_t limit = 0x7FFFFFFFu + static_cast<std::uint64_t>(negative);
  const bool inRange = !kWide || magnitude <= limit;
  bad |= static_cast<std::uint64_t>(!inRange);
  // Kept to 0 when out of range, so that the narrowing below is exact; within
  // it, -2147483648..2147483647.
  const auto sign = static_cast<std::int64_t>(negative);
  const std::int64_t value =
      ((static_cast<std::int64_t>(magnitude) ^ -sign) + sign) & -static_cast<std::int64_t>(inRange);
  return static_cast<std::int32_t>(value);
}

// The six fields of a plain line whose separators end them at e[0..4]:
// false if one of them is bad, else their values in `v` and `odd` set if one
// is not written as formatDecimal writes it. Not inlined: each reading gets
// its registers to itself, where one function holding both would compute
// their common parts before the choice and run out of registers.
template <bool kWide>
ANGLES_NOINLINE bool plainFields(const char* bytes, std::size_t size,
                                 const std::size_t (&e)[kFieldCount - 1],
                                 std::int32_t (&v)[kFieldCount], std::uint64_t& odd) {
  std::uint64_t bad = 0;
  std::uint64_t oddFields = 0;
  // Stored only at the end: a store may alias the line's bytes, and the
  // loads after it would have to wait.
  const std::int32_t v0 = plainField<kWide>(bytes, 0, e[0], bad, oddFields);
  const std::int32_t v1 = plainField<kWide>(bytes, e[0] + 1, e[1], bad, oddFields);
  const std::int32_t v2 = plainField<kWide>(bytes, e[1] + 1, e[2], bad, oddFields);
  const std::int32_t v3 = plainField<kWide>(bytes, e[2] + 1, e[3], bad, oddFields);
  const std::int32_t v4 = plainField<kWide>(bytes, e[3] + 1, e[4], bad, oddFields);
  const std::int32_t v5 = plainField<kWide>(bytes, e[4] + 1, size, bad, oddFields);
  if (bad != 0) return false;
  v[0] = v0;
  v[1] = v1;
  v[2] = v2;
  v[3] = v3;
  v[4] = v4;
  v[5] = v5;
  odd = oddFields;
  return true;
}

ANGLES_ALWAYS_INLINE std::uint64_t notASeparator(char c) {
  return static_cast<std::uint64_t>(c != ' ' && c != ',');
}

// A line of the common form: its six values, where its fields end, and
// whether each is written as formatDecimal writes its value.
struct PlainMove {
  std::int32_t values[kFieldCount];
  std::uint8_t ends[kFieldCount];
  bool canonical;
};

// The reading a word at a time: the separators found among the bytes below
// '-', then each field checked and converted on its own.
bool readPlainMoveByWords(const char* bytes, std::size_t size, PlainMove& move) {
  // Exactly five candidates, the separators, each to be ' ' or ','.
  const std::uint64_t below = separatorCandidates(bytes, size);
  const std::uint64_t below1 = below & (below - 1);
  const std::uint64_t below2 = below1 & (below1 - 1);
  const std::uint64_t below3 = below2 & (below2 - 1);
  const std::uint64_t below4 = below3 & (below3 - 1);
  if (below4 == 0 || (below4 & (below4 - 1)) != 0) return false;
  const auto at = [](std::uint64_t bits) {
    return static_cast<std::size_t>(compiler::trailingZeros(bits));
  };
  const std::size_t e0 = at(below);
  const std::size_t e1 = at(below1);
  const std::size_t e2 = at(below2);
  const std::size_t e3 = at(below3);
  const std::size_t e4 = at(below4);
  static_assert(kSeparatorWindow <= 64, "one bit per byte of the window");
  std::uint64_t bad = notASeparator(bytes[e0]) | notASeparator(bytes[e1]) |
                      notASeparator(bytes[e2]) | notASeparator(bytes[e3]) |
                      notASeparator(bytes[e4]);
  const std::size_t e[kFieldCount - 1] = {e0, e1, e2, e3, e4};
  // Lines whose fields all fit in a word (as those of a small domain do)
  // read each in one; the choice is made once a line, and goes the same way
  // for line after line of one kind.
  const bool narrow = (bit(e0 <= 8) & bit(e1 - e0 <= 9) & bit(e2 - e1 <= 9) & bit(e3 - e2 <= 9) &
                       bit(e4 - e3 <= 9) & bit(size - e4 <= 9)) != 0;
  if (bad != 0) return false;
  std::uint64_t odd = 0;
  if (!(narrow ? plainFields<false>(bytes, size, e, move.values, odd)
               : plainFields<true>(bytes, size, e, move.values, odd))) {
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

#if ANGLES_BATCH_LINE_SSE2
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

// wordEndingAt, the move made by a multiplication.
ANGLES_ALWAYS_INLINE std::uint64_t wordEndingAtByProduct(const char* bytes, std::size_t end) {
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
  const std::uint64_t low = wordEndingAtByProduct(bytes, end);
  std::uint64_t magnitude = decimal::valueOf(low & kDigitLayout.low[digitCount] & kDigitBits);
  bool inRange = true;
  if (kWide) {
    // Any word of the line when the field has eight digits or fewer.
    const std::uint64_t high =
        wordEndingAtByProduct(bytes, end - kDigitLayout.highBack[digitCount]);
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
// `size`; false if one is out of range. Not inlined, for the reason given at
// plainFields.
template <bool kWide>
ANGLES_NOINLINE bool checkedValues(const char* bytes, std::size_t size,
                                   const std::size_t (&e)[kFieldCount - 1],
                                   std::int32_t (&v)[kFieldCount]) {
  std::uint64_t bad = 0;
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

// Sixteen bytes of the line from `at`, moved back to end with the line where
// they would pass its end (so the line has at least 16 bytes).
ANGLES_ALWAYS_INLINE __m128i vectorAt(const char* bytes, std::size_t size, std::size_t at,
                                      std::size_t& from) {
  from = select(at + 16 > size, at, size - 16);
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
}

ANGLES_ALWAYS_INLINE std::uint64_t maskOf(__m128i flags) {
  return static_cast<unsigned>(_mm_movemask_epi8(flags));
}

// The reading sixteen bytes at a time, for a line of 16 bytes or more: each
// byte classed at once, every byte of the line checked to be a digit, a
// separator or a '-' in the vectors themselves, and the separators, '-' and
// '0' bytes among the line's first 64 gathered one bit per byte, on which
// the rules of the form are checked (a byte from 64 on can only be the last
// field's, so it must be a digit). What is left for each field is its
// value.
bool readPlainMoveByVectors(const char* bytes, std::size_t size, PlainMove& move) {
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i minusSign = _mm_set1_epi8('-');
  std::uint64_t zeros = 0;
  std::uint64_t separators = 0;
  std::uint64_t minus = 0;
  __m128i valid = _mm_set1_epi8(-1);
  const auto classify = [&](__m128i v, std::uint64_t& separatorBits, std::uint64_t& minusBits) {
    const __m128i d = _mm_sub_epi8(v, zero);
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(d, nine), d);  // d <= 9, unsigned
    const __m128i isSeparator = _mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, comma));
    const __m128i isMinus = _mm_cmpeq_epi8(v, minusSign);
    valid = _mm_and_si128(valid, _mm_or_si128(isDigit, _mm_or_si128(isSeparator, isMinus)));
    separatorBits = maskOf(isSeparator);
    minusBits = maskOf(isMinus);
  };
  const auto gather = [&](std::size_t at) {
    std::size_t from = 0;
    const __m128i v = vectorAt(bytes, size, at, from);
    std::uint64_t separatorBits = 0;
    std::uint64_t minusBits = 0;
    classify(v, separatorBits, minusBits);
    separators |= separatorBits << from;
    minus |= minusBits << from;
    zeros |= maskOf(_mm_cmpeq_epi8(v, zero)) << from;
  };
  gather(0);
  gather(16);
  gather(32);
  gather(48);
  // The line's last sixteen bytes, for those from 64 on.
  std::uint64_t lastSeparators = 0;
  std::uint64_t lastMinus = 0;
  classify(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + size - 16)), lastSeparators,
           lastMinus);
  if (_mm_movemask_epi8(valid) != 0xFFFF) return false;
  if (size > kSeparatorWindow && ((lastSeparators | lastMinus) >> (80 - size)) != 0) return false;

  // Exactly five separators.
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
  const std::uint64_t lastByte = size <= kSeparatorWindow ? std::uint64_t{1} << (size - 1) : 0;
  const std::uint64_t beforeNoDigit = (separators >> 1) | lastByte;
  if ((minus & ~starts) != 0 || (minus & beforeNoDigit) != 0) return false;
  // Written as formatDecimal writes it unless a field starts with a '0'
  // before another digit, or with "-0".
  const std::uint64_t odd = (zeros & starts & ~beforeNoDigit) | (minus & (zeros >> 1));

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
#endif

bool readPlainMove(std::string_view line, PlainMove& move) {
  const std::size_t size = line.size();
  if (size < kShortestMove || size > kLongestPlainMove) return false;
#if ANGLES_BATCH_LINE_SSE2
  if (size >= 16) return readPlainMoveByVectors(line.data(), size, move);
#endif
  return readPlainMoveByWords(line.data(), size, move);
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
