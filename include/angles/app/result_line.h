// The result line: "[x1,y1,z1] => [x2,y2,z2]: uX=<uX> uY=<uY>" then CR LF.
// Plain decimal, '-' before a negative value, no '+', no padding, no grouping;
// -2147483648 is written in full.
#ifndef ANGLES_APP_RESULT_LINE_H
#define ANGLES_APP_RESULT_LINE_H

#include <cstddef>
#include <cstdint>

#include "angles/app/output.h"
#include "angles/direction_angles.h"

namespace angles::app {

// Longest line: eight numbers of 11 characters and 23 of fixed text, the
// CR LF included.
inline constexpr std::size_t kResultLineRoom = 8 * 11 + 23;

struct ResultLine {
  char bytes[128];
  std::size_t size;
};

// The decimal digits of `value`, '-' first when negative, written to `out`
// (at most 11 bytes); returns how many. The numbers of the result line are
// written this way.
std::size_t formatDecimal(std::int32_t value, char* out);

// The result line written straight into the caller's buffer: its bytes from
// `out`, and the end returned (so out + its size). Writes nothing outside
// out[0 .. kResultLineRoom), which must be writable; the bytes from the
// returned end up to there may be changed, their contents unspecified.
// formatResultLine gives the same bytes.
char* appendResultLine(Point startPoint, Point endPoint, std::int32_t uX, std::int32_t uY,
                       char* out);

// The texts of a move's six numbers as they stand in a line of input: field
// k ends at ends[k] (ends[5] is the line's size), and field k + 1 starts one
// byte after field k ends (a separator, which is not copied). Each field is
// 1..11 bytes.
struct MoveText {
  const char* bytes;
  std::uint8_t ends[6];
};

// appendResultLine for a move given as its texts, when each of them is
// exactly formatDecimal of its coordinate: the texts are copied instead of
// formatted. The same bytes, within the same room, and nothing outside
// the six fields of `text` is read.
char* appendResultLineText(const MoveText& text, std::int32_t uX, std::int32_t uY, char* out);

ResultLine formatResultLine(Point startPoint, Point endPoint, std::int32_t uX, std::int32_t uY);

// Formats the line and hands it to `out` in one piece; what the write gave
// is the caller's to judge.
WriteResult writeResultLine(Point startPoint, Point endPoint, std::int32_t uX, std::int32_t uY,
                            ByteOutput& out);

}  // namespace angles::app

#endif  // ANGLES_APP_RESULT_LINE_H
