// The CSV row of angles-batch for a move: "x1,y1,z1,x2,y2,z2,uX,uY" as plain
// decimals (the numbers of the result line), ended by LF.
#ifndef ANGLES_APP_CSV_ROW_H
#define ANGLES_APP_CSV_ROW_H

#include <cstddef>
#include <string_view>

#include "angles/app/result_line.h"
#include "angles/direction_angles.h"

namespace angles::app {

// The first line of a CSV output, and the row of a line that is no move.
inline constexpr std::string_view kCsvHeader = "x1,y1,z1,x2,y2,z2,uX,uY\n";
inline constexpr std::string_view kCsvEmptyRow = ",,,,,,,\n";
// The header's names without its LF, and the coordinates' six alone.
inline constexpr std::string_view kCsvHeaderNames = kCsvHeader.substr(0, kCsvHeader.size() - 1);
inline constexpr std::string_view kCsvCoordinateNames =
    kCsvHeaderNames.substr(0, kCsvHeaderNames.rfind(",uX"));

// Whether a line (without its line end) is the header as a CSV file of moves
// starts with it: the coordinates' names, alone or with the angles' after
// them, exactly as kCsvHeader writes them.
constexpr bool isCsvHeader(std::string_view line) {
  return line == kCsvCoordinateNames || line == kCsvHeaderNames;
}

// Eight numbers of at most 11 bytes, seven commas, LF.
inline constexpr std::size_t kCsvRowRoom = 8 * 11 + 8;

struct CsvRow {
  char bytes[kCsvRowRoom];
  std::size_t size;
};

// The row written straight into the caller's buffer: its bytes from `out`,
// and the end returned (so out + its size). Writes nothing outside
// out[0 .. kCsvRowRoom), which must be writable; the bytes from the returned
// end up to there may be changed, their contents unspecified. formatCsvRow
// gives the same bytes.
char* appendCsvRow(Point startPoint, Point endPoint, Angles angles, char* out);

// appendCsvRow for a move given as its texts, when each of them is exactly
// formatDecimal of its coordinate: the line's bytes copied, its separators
// made commas. The same bytes, within the same room, and nothing outside
// the six fields of `text` is read.
char* appendCsvRowText(const MoveText& text, Angles angles, char* out);

CsvRow formatCsvRow(Point startPoint, Point endPoint, Angles angles);

}  // namespace angles::app

#endif  // ANGLES_APP_CSV_ROW_H
