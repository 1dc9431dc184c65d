// The general reader of a move line: any line, with every rule of
// move_line.h and every reason for a rejection. Slower than the common
// form's reader (plain_move.h), which takes the commonest moves first.
#ifndef ANGLES_APP_ANY_LINE_H
#define ANGLES_APP_ANY_LINE_H

#include <string_view>

#include "angles/app/move_line.h"

namespace angles::app {

// What readMoveLine gives for `line`; `field` of the result views `line`.
MoveLine readAnyLine(std::string_view line);

// readMoveText (move_line.h) for a line that is not of the common form
// (plain_move.h), or that has been found not to be: the quick reader, then
// the general one, whose answer `other` holds when false is returned.
bool readOtherMove(std::string_view line, Point& startPoint, Point& endPoint, MoveLine& other);

}  // namespace angles::app

#endif  // ANGLES_APP_ANY_LINE_H
