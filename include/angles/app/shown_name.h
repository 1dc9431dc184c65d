// A name (an input's, as given on the command line) as the programs show it
// on a terminal: in a message, a report line or a status line.
#ifndef ANGLES_APP_SHOWN_NAME_H
#define ANGLES_APP_SHOWN_NAME_H

#include <cstddef>
#include <string>
#include <string_view>

namespace angles::app {

// One character of a name as it is shown, at byte `at`: `length` bytes (at
// least 1), shown as '?' when `replaced` (a byte that begins no well-formed
// UTF-8 sequence, or a character that a terminal would obey rather than
// show: the C0 and C1 controls and DEL, among them a line feed, a carriage
// return and the escape that begins a sequence; the line and paragraph
// separators; the bidirectional controls, which would reorder the rest of
// the line), else as itself, the code point `point`.
struct ShownCharacter {
  std::size_t length;
  bool replaced;
  char32_t point;
};
ShownCharacter shownCharacterAt(std::string_view name, std::size_t at);

// The name with each replaced character written as '?', so that a message,
// a report or a status line that holds it stays one line and cannot move the
// cursor or change the terminal; every other character is kept, so that a
// UTF-8 name shows as it is.
std::string shownName(std::string_view name);

}  // namespace angles::app

#endif  // ANGLES_APP_SHOWN_NAME_H
