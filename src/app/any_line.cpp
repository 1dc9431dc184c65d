#include "src/app/any_line.h"

#include <cstddef>
#include <cstdint>

#include "src/angles/wide/compiler_support.h"
#include "src/app/decimal_text.h"

namespace angles::app {

namespace {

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

MoveLine oddByteIn(std::string_view line) {
  std::size_t i = 0;
  while (classOf(line, i) != kOddByte) ++i;
  MoveLine odd = rejected(LineKind::oddByte, i + 1);
  odd.byte = static_cast<unsigned char>(line[i]);
  return odd;
}

}  // namespace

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
  std::size_t starts[kMoveFieldCount];
  std::size_t lengths[kMoveFieldCount];
  std::size_t count = 0;
  bool odd = false;
  for (;;) {
    const std::size_t start = i;
    i = fieldEnd(line, i);
    ByteClass c = kBlankByte;
    if (count < kMoveFieldCount) {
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
  if (count != kMoveFieldCount) return rejected(LineKind::fieldCount, count);

  std::int32_t values[kMoveFieldCount];
  for (std::size_t f = 0; f < kMoveFieldCount; ++f) {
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

}  // namespace angles::app
