#include "app/angles_batch/csv_row.h"

#include <cstdint>

#include "app/decimal_text.h"

namespace angles::app {

namespace {

ANGLES_ALWAYS_INLINE char* appendNumber(std::int32_t value, char after, char* out) {
  out = decimal::appendDecimal(value, out);
  *out = after;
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
  out = appendNumber(angles.uX, ',', out);
  return appendNumber(angles.uY, '\n', out);
}

CsvRow formatCsvRow(Point startPoint, Point endPoint, Angles angles) {
  CsvRow row;  // the bytes past `size` are never read, so not cleared
  row.size =
      static_cast<std::size_t>(appendCsvRow(startPoint, endPoint, angles, row.bytes) - row.bytes);
  return row;
}

}  // namespace angles::app
