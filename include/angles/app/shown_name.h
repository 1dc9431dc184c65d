// A name (an input's, as given on the command line) as the programs show it
// on a terminal: in a message, a report line or a status line.
#ifndef ANGLES_APP_SHOWN_NAME_H
#define ANGLES_APP_SHOWN_NAME_H

#include <string>
#include <string_view>

namespace angles::app {

// The name with each byte that a terminal obeys as a control (0..31, 127:
// a line feed, a carriage return, an escape that begins a sequence) written
// as '?', so that a message or a report that holds it stays one line and
// cannot move the cursor or change the terminal; every other byte is kept,
// so that a UTF-8 name shows as it is.
std::string shownName(std::string_view name);

}  // namespace angles::app

#endif  // ANGLES_APP_SHOWN_NAME_H
