// The CSV row of angles-batch for a move: "x1,y1,z1,x2,y2,z2,uX,uY" as plain
// decimals (the numbers of the result line), ended by LF.
#ifndef ANGLES_APP_BATCH_CSV_ROW_H
#define ANGLES_APP_BATCH_CSV_ROW_H

#include <cstddef>

#include "angles/direction_angles.h"

namespace angles::app {

// Eight numbers of at most 11 bytes, seven commas, LF.
struct CsvRow {
  char bytes[8 * 11 + 8];
  std::size_t size;
};

CsvRow formatCsvRow(Point startPoint, Point endPoint, Angles angles);

}  // namespace angles::app

#endif  // ANGLES_APP_BATCH_CSV_ROW_H
