#include "app/angles_batch/csv_row.h"

#include <cstdint>

#include "app/result_line.h"

namespace angles::app {

CsvRow formatCsvRow(Point startPoint, Point endPoint, Angles angles) {
  const std::int32_t numbers[] = {startPoint.x, startPoint.y, startPoint.z, endPoint.x,
                                  endPoint.y,   endPoint.z,   angles.uX,    angles.uY};
  CsvRow row;  // the bytes past `size` are never read, so not cleared
  row.size = 0;
  for (const std::int32_t number : numbers) {
    row.size += formatDecimal(number, row.bytes + row.size);
    row.bytes[row.size++] = ',';
  }
  row.bytes[row.size - 1] = '\n';
  return row;
}

}  // namespace angles::app
