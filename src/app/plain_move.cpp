// The reading of the common form. Every byte of such a line is looked at:
// each is classed as a digit, a separator, a '-' or none of them, a block of
// bytes at a time (line_blocks.h), and the separators, '-' and '0' bytes
// among the line's first 64 are gathered one bit per byte, on which the rules
// of the form are checked (a byte from 64 on can only be the last field's, so
// it must be a digit). What is left for each field is its value
// (plain_values.h).
#include "src/app/plain_move.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "src/angles/wide/compiler_support.h"
#include "src/app/line_blocks.h"
#include "src/app/plain_values.h"

namespace angles::app::plain {

namespace {

// Separators are looked for among the line's first 64 bytes only: the
// fifth ends at most 5 * 12 - 1 = 59 bytes in when no field passes eleven
// bytes, and the bytes after it are the last field's, each checked there.
constexpr std::size_t kSeparatorWindow = 64;

// A line of up to 16 bytes (fields of a digit or two, as in a small
// domain) is looked at in a window of its own size: two words rather than
// eight.
constexpr std::size_t kShortWindow = 16;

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

// The rules of the form on the marks of the line's first kWindow bytes (all
// of its bytes when it has no more than kWindow; no bit past its end), then
// the values: true, with `move` filled in, for a line of the common form.
// Where kExactSeparators is false, `separators` marks every byte below '-'
// and each of the five found must be checked.
template <bool kExactSeparators, std::size_t kWindow>
ANGLES_ALWAYS_INLINE bool moveFromMarks(const char* bytes, std::size_t size,
                                        std::uint64_t separators, std::uint64_t minus,
                                        std::uint64_t zeros, Point& startPoint, Point& endPoint,
                                        MoveText& text) {
  // Exactly five separators; where the blocks give the bytes below '-' for
  // them, each of the five must then be a ' ' or a ',', and no other byte
  // of the window is below '-'.
  std::size_t e[kMoveFieldCount - 1];
  if (!fiveSeparators(separators, e)) return false;
  const std::size_t e0 = e[0];
  const std::size_t e1 = e[1];
  const std::size_t e2 = e[2];
  const std::size_t e3 = e[3];
  const std::size_t e4 = e[4];
  if (!kExactSeparators &&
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
  const std::uint64_t odd = (zeros & starts & ~beforeNoDigit) | (minus & (zeros >> 1));

  // Lines whose fields all fit in a word (as those of a small domain do)
  // read each in one; the choice is made once a line, and goes the same way
  // for line after line of one kind.
  const bool narrow = (bit(e0 <= 8) & bit(e1 - e0 <= 9) & bit(e2 - e1 <= 9) & bit(e3 - e2 <= 9) &
                       bit(e4 - e3 <= 9) & bit(size - e4 <= 9)) != 0;
#if ANGLES_APP_LINE_SSE2
  // Where the words that end the fields lie within the line.
  if (narrow && e1 >= 8) {
    narrowValues(bytes, size, e, startPoint, endPoint);
  } else if (!narrow && e1 >= 16) {
    if (!wideValues(bytes, size, e, startPoint, endPoint)) return false;
  } else
#endif
      if (!(narrow ? checkedValues<false>(bytes, size, e, startPoint, endPoint)
                   : checkedValues<true>(bytes, size, e, startPoint, endPoint))) {
    return false;
  }
  text.ends[0] = static_cast<std::uint8_t>(e0);
  text.ends[1] = static_cast<std::uint8_t>(e1);
  text.ends[2] = static_cast<std::uint8_t>(e2);
  text.ends[3] = static_cast<std::uint8_t>(e3);
  text.ends[4] = static_cast<std::uint8_t>(e4);
  text.ends[5] = static_cast<std::uint8_t>(size);
  text.bytes = odd == 0 ? bytes : nullptr;
  return true;
}

// The reading of the common form, a line of at least Blocks::kWidth bytes,
// its separators looked for among its first kWindow bytes (kSeparatorWindow,
// or all of them when it has no more than kWindow).
template <class Blocks, std::size_t kWindow>
bool readPlainMoveBy(const char* bytes, std::size_t size, Point& startPoint, Point& endPoint,
                     MoveText& text) {
  constexpr std::size_t kWidth = Blocks::kWidth;
  static_assert(kWindow <= 64 && kWindow % kWidth == 0,
                "one bit per byte of the window, in whole blocks");
  Blocks blocks;
  const BlockMarks window =
      windowMarks(blocks, bytes, size, std::make_index_sequence<kWindow / kWidth>());
  // The line's last block, for the bytes from 64 on: none may be a
  // separator or a '-'.
  const BlockMarks last = blocks.classify(bytes + size - kWidth);
  if (!blocks.allValid()) return false;
  if (size > kWindow && ((last.separators | last.minus) >> (kWidth + kWindow - size)) != 0) {
    return false;
  }
  return moveFromMarks<Blocks::kExactSeparators, kWindow>(
      bytes, size, window.separators, window.minus, window.zeros, startPoint, endPoint, text);
}

}  // namespace

// Where there are vectors, only short lines are classed a word at a time.
bool readPlainMove(std::string_view line, Point& startPoint, Point& endPoint, MoveText& text) {
  const std::size_t size = line.size();
  if (size < kShortestMove || size > kLongestPlainMove) return false;
  static_assert(kShortestMove >= WordBlocks::kWidth, "a word fits in every line read");
  if (size <= kShortWindow) {
    return readPlainMoveBy<WordBlocks, kShortWindow>(line.data(), size, startPoint, endPoint, text);
  }
#if ANGLES_APP_LINE_SSE2
  return readPlainMoveBy<VectorBlocks, kSeparatorWindow>(line.data(), size, startPoint, endPoint,
                                                         text);
#else
  return readPlainMoveBy<WordBlocks, kSeparatorWindow>(line.data(), size, startPoint, endPoint,
                                                       text);
#endif
}

bool markedMoveInFull(const char* bytes, std::size_t size, std::uint64_t separators,
                      std::uint64_t minus, std::uint64_t zeros, Point& startPoint, Point& endPoint,
                      MoveText& text) {
  return moveFromMarks<true, kSeparatorWindow>(bytes, size, separators, minus, zeros, startPoint,
                                               endPoint, text);
}

}  // namespace angles::app::plain
