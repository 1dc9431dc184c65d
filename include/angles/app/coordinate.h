// The text of one coordinate argument.
//
// Grammar, read left to right over the whole text:
//   text    := blanks sign? prefix? digit+        (at most 255 bytes in all)
//   blanks  := (' ' | '\t')*                      only here, nowhere else
//   sign    := '+' | '-'
//   prefix  := '$' | 'x' | 'X' | '0x' | '0X'      base 16
//            | '%'                                base 2
//            | '&'                                base 8
//            (none)                               base 10; a leading 0 that is
//                                                 not followed by x or X is a digit
//   digit   := '0'..'9' | 'a'..'f' | 'A'..'F', each less than the base
//
// Value: the digits gather into an unsigned 32-bit magnitude, rejected as soon
// as the next digit would pass the limit: 2147483647 in base 10 without '-',
// 2147483648 with it, 4294967295 (32 significant bits) in bases 2, 8 and 16.
// The magnitude is taken as a 32-bit pattern, negated modulo 2^32 after a '-',
// and read as signed: so in bases 2, 8 and 16 the top bit is the sign
// ($FFFFFFFF is -1, -$FFFFFFFF is 1), while base 10 covers exactly
// -2147483648..2147483647.
#ifndef ANGLES_APP_COORDINATE_H
#define ANGLES_APP_COORDINATE_H

#include <cstdint>
#include <string_view>

namespace angles::app {

// Why a text was rejected, for tests and readers; the program itself only
// asks whether it was accepted.
enum class ParseOutcome {
  accepted,
  tooLong,     // 256 bytes or more, whatever they hold
  noDigits,    // empty, blanks only, or a sign or prefix with nothing after it
  badDigit,    // a byte that is not a digit of the base (trailing blank, point, ...)
  outOfRange,  // the magnitude would pass the limit for its base and sign
};

struct CoordinateParse {
  ParseOutcome outcome;
  std::int32_t value;  // meaningful only when accepted
  bool accepted() const { return outcome == ParseOutcome::accepted; }
};

inline constexpr std::size_t kMaxCoordinateLength = 255;

// Any byte string is a possible text; nothing outside `text` is read.
CoordinateParse parseCoordinate(std::string_view text);

// The view of a NUL-terminated argument that parseCoordinate needs, found
// without reading past its 256th byte: a longer argument gives a 256-byte
// view, which is rejected as too long.
std::string_view boundedArgument(const char* argument);

}  // namespace angles::app

#endif  // ANGLES_APP_COORDINATE_H
