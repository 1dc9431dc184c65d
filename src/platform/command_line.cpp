/*
 * Splits the line in one pass over its bytes, two flags carrying the state, then parts the items
 * into program name and arguments.
 */
#include "src/platform/command_line.h"

namespace angles::platform {

namespace {

constexpr bool isSeparator(unsigned char c) { return c >= 1 && c <= 32; }

}  // namespace

CommandLine splitCommandLine(std::string_view line) {
  std::vector<std::string> items;
  bool quoting = false;
  bool inItem = false;
  std::string item;
  for (const char ch : line) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0) break;
    if (!quoting && isSeparator(c)) {
      if (inItem) {
        items.push_back(std::move(item));
        // A moved-from string has unspecified contents, so it is emptied before the next item.
        item.clear();
        inItem = false;
      }
      continue;
    }
    // Any other byte, a quote included, belongs to an item: that is what
    // makes "" an empty argument.
    inItem = true;
    if (c == '"') {
      quoting = !quoting;
    } else {
      item += ch;
    }
  }
  // No separator need follow the last item, and an unclosed quote ends here too: a "b c gives a
  // and b c.
  if (inItem) items.push_back(std::move(item));

  CommandLine result;
  // A blank line has no items, and begin() + 1 would then be invalid.
  if (!items.empty()) {
    result.programName = std::move(items.front());
    result.arguments.assign(std::make_move_iterator(items.begin() + 1),
                            std::make_move_iterator(items.end()));
  }
  return result;
}

}  // namespace angles::platform
