// A quick reader for a move line in any of the syntaxes a coordinate may take
// (coordinate.h): signs, the prefixes of bases 16, 2 and 8, blanks and commas
// between fields, blanks around the line. Where the CPU has SSE2 the line is
// read without a branch per field, its bytes classed sixteen at a time and each
// field's digits valued sixteen at a time; elsewhere a field's digits are taken
// eight at a time in a word. It decides only what it can decide quickly: a line
// it takes is a move exactly when the general reader (any_line.h) finds one,
// with the same values; every other line (a field with more digits than it
// takes, sixteen or thirty-two in base 2, a line longer than kLongestQuickLine,
// a byte out of place, a value out of range) is left to that reader, which also
// says why a line is rejected.
#ifndef ANGLES_APP_QUICK_MOVE_H
#define ANGLES_APP_QUICK_MOVE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "angles/app/move_line.h"

namespace angles::app::quick {

inline constexpr std::size_t kLongestQuickLine = 256;

// True, with the six values, for a move line that the quick reader can
// decide; false for every other line.
bool readQuickMove(std::string_view line, std::int32_t (&values)[kMoveFieldCount]);

}  // namespace angles::app::quick

#endif  // ANGLES_APP_QUICK_MOVE_H
