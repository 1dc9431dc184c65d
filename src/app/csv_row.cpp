#include "angles/app/csv_row.h"

#include <cstdint>

#include "src/app/decimal_text.h"

namespace angles::app {

namespace {

ANGLES_ALWAYS_INLINE char* appendNumber(std::int32_t value, char after, char* out) {
  out = decimal::appendDecimal(value, out);
  *out = after;
  return out + 1;
}

ANGLES_ALWAYS_INLINE char* appendAngles(Angles angles, char* out) {
  out = decimal::appendAngle(angles.uX, out);
  *out++ = ',';
  out = decimal::appendAngle(angles.uY, out);
  *out = '\n';
  return out + 1;
}

}  // namespace

// Number k starts at most 12 k bytes in and writes at most 11, its comma or
// LF included, so no write passes 12 * 7 + 12 = kCsvRowRoom. Written out
// number by number, the position passed along by value: a loop over the
// numbers in memory would make each load wait for the char stores before it.
char* appendCsvRow(Point startPoint, Point endPoint, Angles angles, char* out) {
  out = appendNumber(startPoint.x, ',', out);
  out = appendNumber(startPoint.y, ',', out);
  out = appendNumber(startPoint.z, ',', out);
  out = appendNumber(endPoint.x, ',', out);
  out = appendNumber(endPoint.y, ',', out);
  out = appendNumber(endPoint.z, ',', out);
  return appendAngles(angles, out);
}

// The six fields and their separators in one copy of at most 71 bytes, the
// separators then made commas; the angles start no later than 72 bytes in,
// so they end within kCsvRowRoom.
char* appendCsvRowText(const MoveText& text, Angles angles, char* out) {
  const std::size_t size = text.ends[5];
  decimal::copyShort(out, text.bytes, size);
  out[text.ends[0]] = ',';
  out[text.ends[1]] = ',';
  out[text.ends[2]] = ',';
  out[text.ends[3]] = ',';
  out[text.ends[4]] = ',';
  out[size] = ',';
  return appendAngles(angles, out + size + 1);
}

CsvRow formatCsvRow(Point startPoint, Point endPoint, Angles angles) {
  CsvRow row;  // the bytes past `size` are never read, so not cleared
  row.size =
      static_cast<std::size_t>(appendCsvRow(startPoint, endPoint, angles, row.bytes) - row.bytes);
  return row;
}

}  // namespace angles::app
