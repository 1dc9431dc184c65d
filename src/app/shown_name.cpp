#include "angles/app/shown_name.h"

namespace angles::app {
namespace {

// What a terminal would obey rather than show: the C0 and C1 controls and
// DEL, the line and paragraph separators, and the bidirectional controls,
// which would reorder the rest of the line.
bool isControl(char32_t point) {
  return point < 0x20 || (point >= 0x7F && point <= 0x9F) || (point >= 0x2028 && point <= 0x202E) ||
         (point >= 0x2066 && point <= 0x2069);
}

// The well-formed UTF-8 sequence at `at` (no overlong form, no surrogate,
// nothing past U+10FFFF): its length, and its code point in `point`; 0 when
// the byte there begins none.
std::size_t decode(std::string_view text, std::size_t at, char32_t& point) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(at);
  if (lead < 0x80) {
    point = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  point = lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned next = byte(at + i);
    if ((next & 0xC0) != 0x80) return 0;
    point = (point << 6) | (next & 0x3F);
  }
  if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

ShownCharacter shownCharacterAt(std::string_view name, std::size_t at) {
  char32_t point = 0;
  const std::size_t length = decode(name, at, point);
  if (length == 0) return {1, true, 0};
  return {length, isControl(point), point};
}

std::string shownName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const ShownCharacter c = shownCharacterAt(name, at);
    if (c.replaced) {
      shown += '?';
    } else {
      shown.append(name.substr(at, c.length));
    }
    at += c.length;
  }
  return shown;
}

}  // namespace angles::app
