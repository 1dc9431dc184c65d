// Splitting a command line that arrives as one 8-bit string (as on Windows).
//
//   - items are separated by runs of bytes 1..32 (space, tab and every other
//     control character) outside double quotes;
//   - a double quote switches quoting on or off and is dropped; inside quotes
//     bytes 1..32 belong to the item;
//   - two double quotes in a row are both dropped and leave the quoting as it
//     was (which toggling twice gives), and "" alone is an empty item;
//   - backslash and every byte of 128 or more are ordinary;
//   - the string ends at its first NUL byte, if any;
//   - the first item is the program name as typed, not an argument.
// This is deliberately not the C runtime's splitting, which treats
// backslashes before quotes specially.
#ifndef ANGLES_PLATFORM_COMMAND_LINE_H
#define ANGLES_PLATFORM_COMMAND_LINE_H

#include <string>
#include <string_view>
#include <vector>

namespace angles::platform {

struct CommandLine {
  std::string programName;
  std::vector<std::string> arguments;
};

CommandLine splitCommandLine(std::string_view line);

}  // namespace angles::platform

#endif  // ANGLES_PLATFORM_COMMAND_LINE_H
