#include "app/angles_batch/batch_line.h"

#include <cstdint>
#include <cstring>

#include "angles/compiler_support.h"
#include "app/decimal_text.h"

namespace angles::app {

namespace {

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
// fields of at most eight bytes, each digits with perhaps a '-' before
// them, separated by one space or one comma, nothing before the first or
// after the last. Such a line is a move whatever its digits (eight bytes
// stay far below every limit), and every byte of it is looked at: its
// separators one by one, its fields whole. Any other line is left to the
// general reader, which gives the same result for these lines too.
constexpr std::size_t kLongestPlainField = 8;
constexpr std::size_t kShortestMove = 2 * kFieldCount - 1;
constexpr std::size_t kLongestPlainMove = (kLongestPlainField + 1) * kFieldCount - 1;  // 53

// Bytes below '-' (0x2D) flagged in their top bit, the top bit of the byte
// itself not looked at: ' ' and ',' among them, and no digit. Exact for every
// byte, the subtraction never borrowing.
std::uint64_t belowMinus(std::uint64_t w) {
  return ~((w | decimal::kTops) - decimal::kOnes * 0x2D) & decimal::kTops;
}

// The top bits of a word's bytes gathered into its low 8 bits, byte k to
// bit k (the multiplier's terms never meet below bit 56).
std::uint64_t gatherTops(std::uint64_t flags) { return ((flags >> 7) * 0x0102040810204080u) >> 56; }

// `a` when `pick` is false, else `b`, as arithmetic: where the choice goes
// either way line by line, a branch would be mispredicted.
ANGLES_ALWAYS_INLINE std::size_t select(bool pick, std::size_t a, std::size_t b) {
  return a ^ ((a ^ b) & (std::size_t{0} - static_cast<std::size_t>(pick)));
}

// The bits of the bytes below '-' among the eight from `at`, placed at their
// own positions in the line; a word that would pass the end of the line is
// moved back to end with it, so that every load lies inside the line and an
// overlap gives the same bits for the same bytes.
ANGLES_ALWAYS_INLINE std::uint64_t belowMinusBits(const char* bytes, std::size_t size,
                                                  std::size_t at) {
  const std::size_t from = select(at + 8 > size, at, size - 8);
  return gatherTops(belowMinus(decimal::loadWord(bytes + from))) << from;
}

// The field [start, end) of a plain line: its value, and `bad` set unless it
// is 1..8 bytes of digits, the first of which may be a '-' before at least
// one digit.
ANGLES_ALWAYS_INLINE std::int32_t plainField(const char* bytes, std::size_t start, std::size_t end,
                                             std::uint64_t& bad) {
  const std::size_t length = end - start;
  bad |= static_cast<std::uint64_t>(length - 1 > kLongestPlainField - 1);
  // The eight bytes that end with the field, so its first byte is at `shift`;
  // a field that ends within the line's first eight bytes is moved up from
  // the line's first word.
  const std::size_t from = select(end < 8, end - 8, 0);
  const std::uint64_t word = decimal::loadWord(bytes + from) << ((8 * (from + 8 - end)) & 63);
  const unsigned shift = static_cast<unsigned>(64 - 8 * length) & 63;
  const std::uint64_t negative = ((word >> shift) & 0xFF) == '-' ? 1 : 0;
  const std::uint64_t kept = (~std::uint64_t{0} << shift) << (8 * negative);  // the digits
  const std::uint64_t digits = word & kept;
  // Each kept byte '0'..'9': not below 0x30, not above 0x39, top bit clear.
  const std::uint64_t low = digits & ~decimal::kTops;
  const std::uint64_t notDigit =
      (~(low + decimal::kOnes * 0x50) | (low + decimal::kOnes * 0x46) | digits) & decimal::kTops &
      kept;
  bad |= notDigit | static_cast<std::uint64_t>(length <= negative);
  const std::uint32_t magnitude = decimal::valueOf(digits & (decimal::kOnes * 0x0F));
  // Below 10^8, so neither the conversion nor the negation can overflow.
  const auto sign = static_cast<std::int32_t>(negative);
  return (static_cast<std::int32_t>(magnitude) ^ -sign) + sign;
}

ANGLES_ALWAYS_INLINE std::uint64_t notASeparator(char c) {
  return static_cast<std::uint64_t>(c != ' ' && c != ',');
}

bool readPlainMove(std::string_view line, std::int32_t (&values)[kFieldCount]) {
  const std::size_t size = line.size();
  if (size < kShortestMove || size > kLongestPlainMove) return false;
  const char* bytes = line.data();

  // One bit per byte below '-', eight words of the line at a time (written
  // out, as are the fields below: a loop's exit would be another branch).
  const std::uint64_t below = belowMinusBits(bytes, size, 0) | belowMinusBits(bytes, size, 8) |
                              belowMinusBits(bytes, size, 16) | belowMinusBits(bytes, size, 24) |
                              belowMinusBits(bytes, size, 32) | belowMinusBits(bytes, size, 40) |
                              belowMinusBits(bytes, size, 48) | belowMinusBits(bytes, size, 56);
  // Exactly five of them, the separators, each to be ' ' or ','.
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
  std::uint64_t bad = notASeparator(bytes[e0]) | notASeparator(bytes[e1]) |
                      notASeparator(bytes[e2]) | notASeparator(bytes[e3]) |
                      notASeparator(bytes[e4]);
  // Stored only at the end: a store may alias the line's bytes, and the
  // loads after it would have to wait.
  const std::int32_t v0 = plainField(bytes, 0, e0, bad);
  const std::int32_t v1 = plainField(bytes, e0 + 1, e1, bad);
  const std::int32_t v2 = plainField(bytes, e1 + 1, e2, bad);
  const std::int32_t v3 = plainField(bytes, e2 + 1, e3, bad);
  const std::int32_t v4 = plainField(bytes, e3 + 1, e4, bad);
  const std::int32_t v5 = plainField(bytes, e4 + 1, size, bad);
  if (bad != 0) return false;
  values[0] = v0;
  values[1] = v1;
  values[2] = v2;
  values[3] = v3;
  values[4] = v4;
  values[5] = v5;
  return true;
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
  std::int32_t v[kFieldCount];
  if (readPlainMove(line, v)) {
    return {LineKind::move,        {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, 0, 0, {},
            ParseOutcome::accepted};
  }
  return readAnyLine(line);
}

bool readMove(std::string_view line, Point& startPoint, Point& endPoint) {
  std::int32_t v[kFieldCount];
  if (readPlainMove(line, v)) {
    startPoint = {v[0], v[1], v[2]};
    endPoint = {v[3], v[4], v[5]};
    return true;
  }
  const MoveLine read = readAnyLine(line);
  if (read.kind != LineKind::move) return false;
  startPoint = read.startPoint;
  endPoint = read.endPoint;
  return true;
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
