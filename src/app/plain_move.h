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

namespace angles::app::plain {

// A line of the common form: its six values, where its fields end, and
// whether each is written as formatDecimal writes its value.
struct PlainMove {
  std::int32_t values[kMoveFieldCount];
  std::uint8_t ends[kMoveFieldCount];
  bool canonical;
};

// True, with `move` filled in, for a line of the common form whose fields
// are all in range; false for every other line.
bool readPlainMove(std::string_view line, PlainMove& move);

}  // namespace angles::app::plain

#endif  // ANGLES_APP_PLAIN_MOVE_H
