// The quick reader of every syntax with SSE2 (quick_move.cpp), for lines in
// which every field has its own syntax, so that a branch on a prefix, a sign
// or a field's length would be mispredicted field after field. A line is
// copied into a padded buffer while its bytes are classed sixteen at a time:
// one bit per byte for blanks, commas and field bytes. On those masks the
// rules between the fields are checked without a branch (a comma must come
// right after a field's blanks and be followed by blanks and a field), the
// twelve field starts and ends are taken from them in order, and each field
// is valued from the sixteen (in base 2, thirty-two) bytes that end with it:
// its sign and prefix looked up, every byte's digit value, then pairs, fours
// and eights combined by multiplications with the base's powers. What
// branches remain go mostly one way: on the line's length (up to 63 bytes,
// up to 127, other), on a field of more than sixteen digits (base 2 only),
// and the one at the end that says whether all of it held.
#ifndef ANGLES_APP_QUICK_VECTORS_H
#define ANGLES_APP_QUICK_VECTORS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "angles/app/move_line.h"
#include "src/angles/wide/compiler_support.h"

#if defined(__SSE2__) && defined(__x86_64__) && ANGLES_HAVE_INT128
#define ANGLES_QUICK_VECTORS 1
#include <emmintrin.h>
#include <x86intrin.h>
#else
#define ANGLES_QUICK_VECTORS 0
#endif

#if ANGLES_QUICK_VECTORS
namespace angles::app::quick::vectors {

constexpr std::size_t kShortestMove = 2 * kMoveFieldCount - 1;
constexpr std::size_t kLongestLine = 256;
constexpr std::size_t kFields = kMoveFieldCount;

// The copy of a line: kPad bytes before it (the thirty-two bytes that end
// with the first field reach back so far), the line, and sixteen zero bytes
// after it (a prefix is looked for one byte past a field's end).
constexpr std::size_t kPad = 32;
struct alignas(16) Copy {
  char bytes[kPad + kLongestLine + 16];
};

// Bit masks of a line, one bit per byte, byte i in bit i % 64 of word
// i / 64, zero past the line's end; one word more than the line needs, for
// the end of the last field.
constexpr std::size_t kMaskWords = kLongestLine / 64 + 1;
struct Masks {
  std::uint64_t blank[kMaskWords];
  std::uint64_t comma[kMaskWords];
  std::uint64_t field[kMaskWords];
};

// The bases by their codes, as the prefix gives them: the highest digit,
// the most digits taken (leading zeros included; more go to the general
// reader), the powers that combine lanes, and the limit of a magnitude
// without a '-' and what a '-' adds to it (one in base 10).
enum BaseCode : unsigned char { kDecimal, kHexadecimal, kOctal, kBinary };
struct alignas(16) BaseLanes {
  std::uint16_t b1[8];   // base, in each 16-bit lane
  std::uint32_t b2[4];   // base^2 in the low 16 bits, 1 in the high
  std::uint32_t b4[4];   // base^4
  std::uint8_t top[16];  // base - 1, in each byte
  std::uint64_t b8;
  std::uint64_t b16;
  std::uint64_t maxDigits;
  std::uint64_t limit;
  std::uint64_t minusRoom;
};

constexpr BaseLanes baseLanes(std::uint64_t base, std::uint64_t maxDigits, std::uint64_t limit,
                              std::uint64_t minusRoom) {
  BaseLanes b{};
  for (auto& x : b.b1) x = static_cast<std::uint16_t>(base);
  for (auto& x : b.b2) x = static_cast<std::uint32_t>(base * base | 0x10000u);
  for (auto& x : b.b4) x = static_cast<std::uint32_t>(base * base * base * base);
  for (auto& x : b.top) x = static_cast<std::uint8_t>(base - 1);
  const std::uint64_t b8 = base * base * base * base * base * base * base * base;
  b.b8 = b8;
  b.b16 = b8 * b8;  // wraps in base 16, where no seventeenth digit is ever taken
  b.maxDigits = maxDigits;
  b.limit = limit;
  b.minusRoom = minusRoom;
  return b;
}

// Sixteen digits in bases 8, 10 and 16 (their values fit in 64 bits and
// reach every 32-bit pattern with room for leading zeros), thirty-two in
// base 2.
inline constexpr BaseLanes kBases[4] = {
    baseLanes(10, 16, 0x7FFFFFFF, 1), baseLanes(16, 16, 0xFFFFFFFF, 0),
    baseLanes(8, 16, 0xFFFFFFFF, 0), baseLanes(2, 32, 0xFFFFFFFF, 0)};

// What the byte after a field's sign says of the base: its code and how many
// bytes the prefix takes ('0' is decimal unless an 'x' or 'X' follows).
struct Prefix {
  unsigned char code;
  unsigned char length;
};
struct Prefixes {
  Prefix of[256];
  constexpr Prefixes() : of() {
    for (auto& p : of) p = {kDecimal, 0};
    of[static_cast<unsigned char>('$')] = {kHexadecimal, 1};
    of[static_cast<unsigned char>('x')] = {kHexadecimal, 1};
    of[static_cast<unsigned char>('X')] = {kHexadecimal, 1};
    of[static_cast<unsigned char>('&')] = {kOctal, 1};
    of[static_cast<unsigned char>('%')] = {kBinary, 1};
  }
};
inline constexpr Prefixes kPrefixes;

// A field's first byte as a sign: how many bytes it takes and whether it is
// a '-'. Looked up: compared, it becomes a branch.
struct Sign {
  unsigned char length;
  unsigned char negative;
};
struct Signs {
  Sign of[256];
  constexpr Signs() : of() {
    for (auto& s : of) s = {0, 0};
    of[static_cast<unsigned char>('+')] = {1, 0};
    of[static_cast<unsigned char>('-')] = {1, 1};
  }
};
inline constexpr Signs kSigns;

// For n digits (0..16), the lanes of a vector of sixteen bytes that hold
// them when the last digit is in lane 15.
struct alignas(16) KeptLanes {
  std::uint8_t of[17][16];
  constexpr KeptLanes() : of() {
    for (std::size_t n = 0; n <= 16; ++n) {
      for (std::size_t i = 0; i < 16; ++i) of[n][i] = i + n >= 16 ? 0xFF : 0;
    }
  }
};
inline constexpr KeptLanes kKept;

ANGLES_ALWAYS_INLINE unsigned bit(bool condition) { return condition ? 1u : 0u; }

ANGLES_ALWAYS_INLINE std::size_t smaller(std::size_t a, std::size_t b) { return a < b ? a : b; }

ANGLES_ALWAYS_INLINE __m128i lanes(const void* at) {
  return _mm_load_si128(static_cast<const __m128i*>(at));
}

// The bit masks of sixteen bytes, `from` bytes into the line, put in
// `masks`; the bytes that are none of the three added to `odd`.
ANGLES_ALWAYS_INLINE void classify(__m128i v, std::size_t from, Masks& masks, unsigned& odd) {
  const __m128i blank =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
  const __m128i comma = _mm_cmpeq_epi8(v, _mm_set1_epi8(','));
  // 0x21..0x7E as signed bytes (0x80 and above are negative), but ','.
  const __m128i printable =
      _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmplt_epi8(v, _mm_set1_epi8(0x7F)));
  const __m128i field = _mm_andnot_si128(comma, printable);
  const auto b = static_cast<std::uint64_t>(_mm_movemask_epi8(blank));
  const auto c = static_cast<std::uint64_t>(_mm_movemask_epi8(comma));
  const auto f = static_cast<std::uint64_t>(_mm_movemask_epi8(field));
  odd |= ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(blank, printable))) & 0xFFFFu;
  // A block that starts past bit 48 of a word runs into the next.
  const std::size_t k = from / 64;
  const std::size_t at = from % 64;
  masks.blank[k] |= b << at;
  masks.comma[k] |= c << at;
  masks.field[k] |= f << at;
  masks.blank[k + 1] |= (b >> 1) >> (63 - at);
  masks.comma[k + 1] |= (c >> 1) >> (63 - at);
  masks.field[k + 1] |= (f >> 1) >> (63 - at);
}

// Copies the line into `copy` (its first kPad bytes already cleared) and
// classes its bytes, into words in memory: for the lines that the masks in
// registers do not take. A line of sixteen
// bytes or more is taken in blocks at 0, 16, 32 and so on, the last moved
// back to end with the line (its bytes classed again give the same bits);
// a shorter one from its copy, the zero bytes after it masked off.
ANGLES_ALWAYS_INLINE void copyAndClassify(const char* line, std::size_t size, Copy& copy,
                                          Masks& masks, unsigned& odd) {
  char* const text = copy.bytes + kPad;
  const __m128i zero = _mm_setzero_si128();
  if (size < 16) {
    _mm_store_si128(reinterpret_cast<__m128i*>(text), zero);
    std::memcpy(text, line, size);
    classify(lanes(text), 0, masks, odd);
    odd &= (1u << size) - 1;  // the zeros after the line are no odd bytes of it
  } else {
    for (std::size_t at = 0; at < size; at += 16) {
      const std::size_t from = smaller(at, size - 16);
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + from));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(text + from), v);
      classify(v, from, masks, odd);
    }
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(text + size), zero);
}

// The number of set bits (no POPCNT in the x86-64 baseline).
ANGLES_ALWAYS_INLINE std::uint64_t bitCount(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return (x * 0x0101010101010101u) >> 56;
}

// The lowest set bit's position; 63 for no bit (a position never used).
ANGLES_ALWAYS_INLINE std::size_t lowestBit(std::uint64_t x) {
  return static_cast<std::size_t>(__builtin_ctzll(x | (std::uint64_t{1} << 63)));
}

// Where each mark of `marks` leads past the blanks that follow it: a mark
// on a non-blank byte stays; one on a blank moves to the first byte after
// that run of blanks (adding it at the run's first bit carries through the
// run). Marks on blanks must each be the first of their run.
template <std::size_t kWords>
ANGLES_ALWAYS_INLINE void pastBlanks(const std::uint64_t (&marks)[kWords],
                                     const std::uint64_t* blank, std::uint64_t (&out)[kWords]) {
  unsigned char carry = 0;
  for (std::size_t k = 0; k < kWords; ++k) {
    unsigned long long sum = 0;
    carry = _addcarry_u64(carry, blank[k], marks[k] & blank[k], &sum);
    out[k] = (marks[k] | sum) & ~blank[k];
  }
}

// The value of the sixteen digit values of `d` (lane 15 the last digit,
// lanes before the first cleared) in the base of `b`.
ANGLES_ALWAYS_INLINE std::uint64_t valueOfLanes(__m128i d, const BaseLanes& b) {
  const __m128i earlier = _mm_and_si128(d, _mm_set1_epi16(0xFF));
  const __m128i later = _mm_srli_epi16(d, 8);
  const __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(earlier, lanes(b.b1)), later);  // < 2^8
  const __m128i fours = _mm_madd_epi16(pairs, lanes(b.b2));                           // < 2^16
  const __m128i eights =
      _mm_add_epi64(_mm_mul_epu32(fours, lanes(b.b4)), _mm_srli_epi64(fours, 32));  // < 2^32
  const auto high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights));
  const auto low =
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(eights, eights)));
  return high * b.b8 + low;
}

// Each byte's digit value (0..15 for '0'..'9', 'a'..'f', 'A'..'F'; 0xFF for
// any other byte), and whether it is a digit of the base, `n` lanes from the
// end (n <= 16); the value of those lanes, or `bad` set.
ANGLES_ALWAYS_INLINE std::uint64_t digitsValue(__m128i v, std::size_t n, const BaseLanes& b,
                                               unsigned& bad) {
  const __m128i decimal = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const __m128i isDecimal = _mm_cmpeq_epi8(_mm_min_epu8(decimal, _mm_set1_epi8(9)), decimal);
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
  const __m128i value =
      _mm_or_si128(_mm_or_si128(_mm_and_si128(isDecimal, decimal),
                                _mm_and_si128(isLetter, _mm_add_epi8(letter, _mm_set1_epi8(10)))),
                   _mm_andnot_si128(_mm_or_si128(isDecimal, isLetter), _mm_set1_epi8(-1)));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(value, lanes(b.top)), value);
  const __m128i kept = lanes(kKept.of[n]);
  bad |= static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(isDigit, kept)));
  return valueOfLanes(_mm_and_si128(value, kept), b);
}

// The value of the field [s, e) of `text` (not empty), or `bad` set.
ANGLES_ALWAYS_INLINE std::int32_t fieldValue(const char* text, std::size_t s, std::size_t e,
                                             unsigned& bad) {
  // Each choice as arithmetic: a sign, a prefix and a base go every way
  // from one field to the next.
  const Sign sign = kSigns.of[static_cast<unsigned char>(text[s])];
  const unsigned negative = sign.negative;
  const std::size_t p = s + sign.length;
  const auto lead = static_cast<unsigned char>(text[p]);
  // "0x" and "0X": the table has '0' as decimal, with no prefix.
  const unsigned zeroX =
      bit(lead == '0') & bit((static_cast<unsigned char>(text[p + 1]) | 0x20) == 'x');
  const Prefix prefix = kPrefixes.of[lead];
  const unsigned code = prefix.code | zeroX * kHexadecimal;
  const BaseLanes& b = kBases[code];
  // The digits: at most the field.
  const std::size_t n = e - p - prefix.length - std::size_t{2} * zeroX;
  bad |= bit(n - 1 >= b.maxDigits);
  const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + e - 16));
  std::uint64_t magnitude = digitsValue(last, smaller(n, 16), b, bad);
  // Only base 2 takes more than sixteen digits, in a field of one in eight
  // or so: a branch that is mostly foreseen costs less than their reading
  // in every field.
  if (n > 16) {
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + e - 32));
    magnitude += digitsValue(before, smaller(n - 16, 16), b, bad) * b.b16;
  }
  const std::uint64_t limit = b.limit + (b.minusRoom & negative);
  bad |= bit(magnitude > limit);
  // The magnitude as a 32-bit pattern, negated modulo 2^32 after a '-', read
  // as signed (as parseCoordinate reads it).
  const auto low = static_cast<std::uint32_t>(magnitude);
  const std::uint32_t pattern = (low ^ (0u - negative)) + negative;
  return pattern <= 0x7FFFFFFFu ? static_cast<std::int32_t>(pattern)
                                : -static_cast<std::int32_t>(~pattern) - 1;
}

// The reading of a line of kWords * 64 - 1 bytes at most, classed.
template <std::size_t kWords>
ANGLES_ALWAYS_INLINE bool readClassed(const char* text, const Masks& masks,
                                      std::int32_t (&values)[kFields]) {
  const std::uint64_t* const blank = masks.blank;
  const std::uint64_t* const field = masks.field;
  // Field starts and ends: a field byte after none, and the byte after a
  // field's last (the line's end included: past it no byte is a field's).
  std::uint64_t edges[kWords];
  std::uint64_t ends[kWords];
  std::uint64_t afterComma[kWords];
  std::uint64_t count = 0;
  for (std::size_t k = 0; k < kWords; ++k) {
    const std::uint64_t afterField = (field[k] << 1) | (k > 0 ? field[k - 1] >> 63 : 0);
    edges[k] = afterField ^ field[k];
    ends[k] = afterField & ~field[k];
    afterComma[k] = (masks.comma[k] << 1) | (k > 0 ? masks.comma[k - 1] >> 63 : 0);
    count += bitCount(edges[k]);
  }
  // Six fields. Between two of them blanks, or blanks, one comma and
  // blanks: so each comma is the first byte after a field's blanks, and a
  // field starts after its own blanks. Blanks before the first field and
  // after the last are the line's own; a comma there breaks one rule or the
  // other, and so do two commas in a row, a comma before the first field, an
  // empty field and a comma at the end.
  std::uint64_t afterFields[kWords];
  std::uint64_t afterCommas[kWords];
  pastBlanks(ends, blank, afterFields);
  pastBlanks(afterComma, blank, afterCommas);
  std::uint64_t broken = count ^ 2 * kFields;
  for (std::size_t k = 0; k < kWords; ++k) {
    broken |= (masks.comma[k] & ~afterFields[k]) | (afterCommas[k] & ~field[k]);
  }
  if (broken != 0) return false;
  // The twelve edges in order, the starts at even places: each word's
  // lowest twelve are written where the words before it left off.
  std::size_t at[4 * kFields + 1];
  std::size_t found = 0;
  for (std::size_t k = 0; k < kWords; ++k) {
    std::uint64_t x = edges[k];
    for (std::size_t i = 0; i < 2 * kFields; ++i) {
      at[found + i] = 64 * k + lowestBit(x);
      x &= x - 1;
    }
    found += static_cast<std::size_t>(bitCount(edges[k]));
  }
  unsigned bad = 0;
  for (std::size_t f = 0; f < kFields; ++f) {
    values[f] = fieldValue(text, at[2 * f], at[2 * f + 1], bad);
  }
  return bad == 0;
}

// The masks of a line of fewer than kBlocks * 16 bytes (at least sixteen)
// in one integer of 64 or 128 bits, from kBlocks blocks: those that would
// pass the end moved back to end with it (so all are loaded, with no loop
// to leave at a different block each line), each copied as it is classed.
template <class Bits>
struct LineBits {
  Bits blank;
  Bits comma;
  Bits field;
};

// The integer of one word or two.
template <class Bits>
ANGLES_ALWAYS_INLINE Bits join(const std::uint64_t (&words)[1]) {
  return words[0];
}
template <class Bits>
ANGLES_ALWAYS_INLINE Bits join(const std::uint64_t (&words)[2]) {
  return static_cast<Bits>(words[1]) << 64 | words[0];
}

template <class Bits, std::size_t kBlocks>
ANGLES_ALWAYS_INLINE LineBits<Bits> classifyBlocks(const char* line, std::size_t size, char* text,
                                                   unsigned& odd) {
  // Two bits a byte: a separator (blank or comma) or not, printable
  // (0x21..0x7E: a field byte or a comma) or not; a byte that is neither
  // is odd.
  std::uint64_t separator[kBlocks / 4] = {};
  std::uint64_t printable[kBlocks / 4] = {};
#pragma GCC unroll 8
  for (std::size_t i = 0; i < kBlocks; ++i) {
    // Block i covers bytes 16 i to 16 i + 15 of the line. One that passes
    // the end is loaded so as to end with the line, and its masks moved
    // down to start at 16 i again (bits past the end cleared, and all of
    // them for a block wholly past it); so each block's masks go to fixed
    // bits of a word.
    const std::size_t from = smaller(16 * i, size - 16);
    const std::size_t down = smaller(16 * i - from, 16);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + from));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(text + from), v);
    const __m128i isSeparator = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
        _mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
    // As signed bytes: 0x80 and above are negative.
    const __m128i isPrintable = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x20)),
                                              _mm_cmplt_epi8(v, _mm_set1_epi8(0x7F)));
    const auto at = [](__m128i flags) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(flags)));
    };
    const std::size_t up = 16 * (i % 4);
    separator[i / 4] |= (at(isSeparator) >> down) << up;
    printable[i / 4] |= (at(isPrintable) >> down) << up;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(text + size), _mm_setzero_si128());
  const Bits s = join<Bits>(separator);
  const Bits p = join<Bits>(printable);
  const Bits inside = (Bits{1} << size) - 1;
  odd |= static_cast<unsigned>((~(s | p) & inside) != 0);
  return {s & ~p, s & p, p & ~s};
}

// The word of `bits` from bit 64 k on.
ANGLES_ALWAYS_INLINE std::uint64_t wordOf(std::uint64_t bits, std::size_t) { return bits; }
ANGLES_ALWAYS_INLINE std::uint64_t wordOf(compiler::NativeUInt128 bits, std::size_t k) {
  return static_cast<std::uint64_t>(bits >> (64 * k));
}

// readClassed on masks in one integer, its carries and shifts the
// integer's own.
template <class Bits>
ANGLES_ALWAYS_INLINE bool readBits(const char* text, const LineBits<Bits>& bits,
                                   std::int32_t (&values)[kFields]) {
  constexpr std::size_t kWords = sizeof(Bits) / 8;
  const Bits afterField = bits.field << 1;
  const Bits edges = afterField ^ bits.field;
  const Bits ends = afterField & ~bits.field;
  const auto pastBlanks = [&bits](Bits marks) {
    return (marks | (bits.blank + (marks & bits.blank))) & ~bits.blank;
  };
  std::uint64_t count = 0;
  for (std::size_t k = 0; k < kWords; ++k) count += bitCount(wordOf(edges, k));
  const Bits broken =
      (bits.comma & ~pastBlanks(ends)) | (pastBlanks(bits.comma << 1) & ~bits.field);
  if ((broken != 0) | (count != 2 * kFields)) return false;
  std::size_t at[4 * kFields + 1];
  std::size_t found = 0;
  for (std::size_t k = 0; k < kWords; ++k) {
    std::uint64_t x = wordOf(edges, k);
    for (std::size_t i = 0; i < 2 * kFields; ++i) {
      at[found + i] = 64 * k + lowestBit(x);
      x &= x - 1;
    }
    if (k + 1 < kWords) found += static_cast<std::size_t>(bitCount(wordOf(edges, k)));
  }
  unsigned bad = 0;
#pragma GCC unroll 6
  for (std::size_t f = 0; f < kFields; ++f) {
    values[f] = fieldValue(text, at[2 * f], at[2 * f + 1], bad);
  }
  return bad == 0;
}

ANGLES_ALWAYS_INLINE bool readByVectors(std::string_view line, std::int32_t (&values)[kFields]) {
  const std::size_t size = line.size();
  if (size < kShortestMove || size > kLongestLine) return false;
  Copy copy;
  unsigned odd = 0;
  char* const into = copy.bytes + kPad;
  _mm_store_si128(reinterpret_cast<__m128i*>(copy.bytes), _mm_setzero_si128());
  _mm_store_si128(reinterpret_cast<__m128i*>(copy.bytes + 16), _mm_setzero_si128());
  // Lines of 16 to 127 bytes, nearly all, with their masks in registers;
  // shorter and longer ones in words in memory.
  if (size >= 16 && size < 64) {
    const LineBits<std::uint64_t> bits =
        classifyBlocks<std::uint64_t, 4>(line.data(), size, into, odd);
    return odd == 0 && readBits(into, bits, values);
  }
  if (size >= 16 && size < 128) {
    const LineBits<compiler::NativeUInt128> bits =
        classifyBlocks<compiler::NativeUInt128, 8>(line.data(), size, into, odd);
    return odd == 0 && readBits(into, bits, values);
  }
  Masks masks{};
  copyAndClassify(line.data(), size, copy, masks, odd);
  if (odd != 0) return false;
  return size < 16 ? readClassed<1>(into, masks, values)
                   : readClassed<kMaskWords>(into, masks, values);
}

}  // namespace angles::app::quick::vectors
#endif

#endif  // ANGLES_APP_QUICK_VECTORS_H
