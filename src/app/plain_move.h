// The common form of a move line, read without a branch on its digits: six
// fields of at most eleven bytes, each digits with perhaps a '-' before
// them, separated by one space or one comma, nothing before the first or
// after the last. Such a line is a move exactly when the general reader
// (any_line.h) finds one, with the same values; any other line is left to
// that reader.
#ifndef ANGLES_APP_PLAIN_MOVE_H
#define ANGLES_APP_PLAIN_MOVE_H

#include <cstdint>
#include <string_view>

#include "angles/app/move_line.h"
#include "angles/app/result_line.h"
#include "angles/direction_angles.h"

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

// readPlainMove for a line whose bytes have been classed: the same answer
// and the same points and `text`, every byte looked at in its marks.
bool readMarkedMove(std::string_view line, const LineMarks& marks, Point& startPoint,
                    Point& endPoint, MoveText& text);

}  // namespace angles::app::plain

#endif  // ANGLES_APP_PLAIN_MOVE_H
