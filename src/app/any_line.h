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

}  // namespace angles::app

#endif  // ANGLES_APP_ANY_LINE_H
