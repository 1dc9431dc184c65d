// The common form of a move line, read without a branch on its digits: six
// fields of at most eleven bytes, each digits with perhaps a '-' before
// them, separated by one space or one comma, nothing before the first or
// after the last. Such a line is a move exactly when the general reader
// (any_line.h) finds one, with the same values; any other line is left to
// that reader.
#ifndef ANGLES_APP_PLAIN_MOVE_H
#define ANGLES_APP_PLAIN_MOVE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "angles/app/move_line.h"
#include "angles/app/result_line.h"
#include "angles/direction_angles.h"
#include "src/angles/wide/compiler_support.h"
#include "src/app/plain_values.h"

namespace angles::app::plain {

// True, with the points and `text` filled in, for a line of the common form
// whose fields are all in range: text.ends where its fields end, and
// text.bytes the line's bytes when each field is written as formatDecimal
// writes its value, else null. False for every other line, which may leave
// the points and `text` changed. Both are written where the caller keeps them:
// a copy, read back right after the reading's own narrower stores, would
// wait for them.
bool readPlainMove(std::string_view line, Point& startPoint, Point& endPoint, MoveText& text);

// The classes of a line's bytes, found by a pass over many lines at once
// (line_blocks.h): byte k of the line in bit k of each of the first four,
// for its first 64 bytes, and byte 64 + k in bit k of `beyond`, set for a
// separator, a '-' or another byte. A separator is a ' ' or a ','; an other
// byte is none of them, no '-' and no digit. Bits past the line's end may
// be anything.
struct LineMarks {
  std::uint64_t separators;
  std::uint64_t minus;
  std::uint64_t zeros;
  std::uint64_t others;
  std::uint64_t beyond;
};

// The rules of the form and the values of a line of 11..71 bytes from its
// separators, '-' and '0' bytes (bits only for its own bytes, no other byte
// among its first 64 and only digits past them), for readMarkedMove.
bool markedMoveInFull(const char* bytes, std::size_t size, std::uint64_t separators,
                      std::uint64_t minus, std::uint64_t zeros, Point& startPoint, Point& endPoint,
                      MoveText& text);

// readPlainMove for a line whose bytes have been classed: the same answer
// and the same points and `text`, every byte looked at in its marks. Inline
// for the commonest lines, read in the caller's loop.
ANGLES_ALWAYS_INLINE bool readMarkedMove(std::string_view line, const LineMarks& marks,
                                         Point& startPoint, Point& endPoint, MoveText& text) {
  const std::size_t size = line.size();
  if (size < kShortestMove || size > kLongestPlainMove) return false;
  // The line's own bits: all 64 of the first word from 64 bytes on, and of
  // `beyond` those of its bytes from 64 on (none below 65 bytes).
  const std::uint64_t in = ~std::uint64_t{0} >> select(size < 64, 0, 64 - size);
  const std::uint64_t beyondIn = ~(~std::uint64_t{0} << select(size > 64, 0, size - 64));
  if ((marks.others & in) != 0 || (marks.beyond & beyondIn) != 0) return false;
  const std::uint64_t separators = marks.separators & in;
  const std::uint64_t minus = marks.minus & in;
  const std::uint64_t zeros = marks.zeros & in;
#if ANGLES_APP_LINE_SSE2
  if (size <= kLongestNarrowMove &&
      narrowMarkedMove(line.data(), size, separators, minus, zeros, startPoint, endPoint, text)) {
    return true;
  }
#endif
  return markedMoveInFull(line.data(), size, separators, minus, zeros, startPoint, endPoint, text);
}

}  // namespace angles::app::plain

#endif  // ANGLES_APP_PLAIN_MOVE_H
