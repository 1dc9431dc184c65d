/*
 * Each append function stores text at the caller's pointer and returns its end, so a length is
 * found by subtracting the start. formatResultLine does this over its own buffer, which
 * writeResultLine then passes to the output in one write.
 */
#include "angles/app/result_line.h"

#include "src/app/decimal_text.h"
#include "src/app/result_text.h"

namespace angles::app {

// Returns the text's length, 3 for 360; `out` needs room for 11 bytes whatever the value.
std::size_t formatDecimal(std::int32_t value, char* out) {
  return static_cast<std::size_t>(decimal::appendDecimal(value, out) - out);
}

// `out` needs kResultLineRoom bytes even for a short line, since eight-byte stores run past the
// returned end.
char* appendResultLine(Point startPoint, Point endPoint, std::int32_t uX, std::int32_t uY,
                       char* out) {
  return writer::appendResultLine(startPoint, endPoint, uX, uY, out);
}

// Coordinates are copied unparsed, so `text.ends` must ascend with one separator byte between
// fields.
char* appendResultLineText(const MoveText& text, std::int32_t uX, std::int32_t uY, char* out) {
  return writer::appendResultLineText(text, uX, uY, out);
}

ResultLine formatResultLine(Point startPoint, Point endPoint, std::int32_t uX, std::int32_t uY) {
  ResultLine line;  // the bytes past `size` are never read, so not cleared
  line.size = static_cast<std::size_t>(appendResultLine(startPoint, endPoint, uX, uY, line.bytes) -
                                       line.bytes);
  return line;
}

WriteResult writeResultLine(Point startPoint, Point endPoint, std::int32_t uX, std::int32_t uY,
                            ByteOutput& out) {
  const ResultLine line = formatResultLine(startPoint, endPoint, uX, uY);
  return out.write(line.bytes, line.size);
}

}  // namespace angles::app
