// One line of angles-batch input: six coordinate fields, read as arguments of
// angles are read.
//
//   - fields are separated by runs of blanks (space, tab), or by one comma
//     with optional blanks on either side, so that plain text and CSV rows
//     both work; "1 2", "1,2" and "1 , 2" are two fields, "1,,2" is three
//     (the middle one empty) and "1,2," ends in an empty field;
//   - blanks at the start and the end of a line are ignored, and a line of
//     blanks alone (or nothing) is blank: no move, and no fault either;
//   - each field is converted by parseCoordinate, with all of its limits;
//   - a line is printable ASCII (32..126) and tab: any other byte (NUL, a
//     control byte, a CR that is not part of a CR LF line end, 128..255)
//     rejects the line before its fields are looked at;
//   - exactly six fields; more or fewer reject the line.
//
// The line arrives without its line end; the reader of the stream removes
// the LF or CR LF, and rejects lines longer than kMaxLineLength itself.
#ifndef ANGLES_APP_MOVE_LINE_H
#define ANGLES_APP_MOVE_LINE_H

#include <cstddef>
#include <string>
#include <string_view>

#include "angles/app/coordinate.h"
#include "angles/app/result_line.h"
#include "angles/direction_angles.h"

namespace angles::app {

// The longest line accepted, its line end not counted.
inline constexpr std::size_t kMaxLineLength = 4096;

// The fields of a move: x1, y1, z1, x2, y2, z2.
inline constexpr std::size_t kMoveFieldCount = 6;

enum class LineKind {
  move,        // six coordinates, converted
  blank,       // nothing but blanks
  tooLong,     // longer than kMaxLineLength (decided by the stream reader)
  oddByte,     // a byte that is neither printable ASCII nor a tab
  fieldCount,  // not exactly six fields
  badField,    // a field that parseCoordinate rejects
};

struct MoveLine {
  LineKind kind;
  Point startPoint;  // for a move: x1, y1, z1
  Point endPoint;    // for a move: x2, y2, z2
  // oddByte: the 1-based column and the byte; fieldCount: the number of
  // fields; badField: the 1-based field number, its text and the reason.
  std::size_t position;
  unsigned char byte;
  std::string_view field;
  ParseOutcome parse;
};

// Reads one line (without its line end). `field` of the result views `line`.
MoveLine readMoveLine(std::string_view line);

// Whether the line is a move, and if so its points: true exactly when
// readMoveLine(line).kind is LineKind::move, with the same startPoint and
// endPoint. The points are left as they are for any other line; readMoveLine
// then tells its kind and why it was rejected. Quicker than readMoveLine for
// the commonest moves (fields of up to eleven bytes of plain digits, '-'
// allowed first, one space or one comma between them), and never slower
// than it by more than that check.
bool readMove(std::string_view line, Point& startPoint, Point& endPoint);

// readMove, and where the texts of the six fields lie when they can be
// copied into the output as they are: when the line is six fields joined by
// single spaces or commas, nothing before or after, each field exactly the
// text formatDecimal writes for its value (plain digits, '-' only before a
// value below 0, no leading zero but in "0"). Then `text` views the line
// (text.bytes is line.data(), text.ends the ends of its fields); for every
// other line, a move or not, text.bytes is null and text.ends unspecified.
bool readMoveText(std::string_view line, Point& startPoint, Point& endPoint, MoveText& text);

// readMoveText, and for a line that is no move what readMoveLine gives for
// it (its kind, and why it was rejected), from the same one reading: each
// line is read once, whatever it holds. `other` is set whenever false is
// returned (and may be changed otherwise); its `field` views `line`.
bool readMoveText(std::string_view line, Point& startPoint, Point& endPoint, MoveText& text,
                  MoveLine& other);

// Why a line was rejected, for the message after "FILE:LINE: ". Only for the
// rejected kinds; a quoted field is shown up to 40 bytes, then "...".
std::string rejectionReason(const MoveLine& line);

// Room for every reason: the longest quotes 40 bytes of a field and "...",
// some 80 bytes in all.
inline constexpr std::size_t kRejectionReasonRoom = 96;

// rejectionReason written into out[0 .. kRejectionReasonRoom), taking no
// memory (a worker thread converts with the memory it was given): its size
// is returned.
std::size_t writeRejectionReason(const MoveLine& line, char* out);

}  // namespace angles::app

#endif  // ANGLES_APP_MOVE_LINE_H
