// The floating-point unit's operations, as the angle functions use them.
//
// This is the only place that knows how the unit is reached. Everything above
// it (extended_math.cpp, direction_angles.cpp) is written in terms of these
// operations and the Extended bit pattern, so a different implementation of
// the unit (an exact software model, say) can be dropped in here without
// touching the code built on it.
//
// The value type itself is in extended_value.h. Each implementation lives in
// a namespace of its own (angles::x87, angles::soft), so that a test can build
// both into one binary and compare them; this header makes the one the build
// chose angles::unit. Interface of every implementation:
//   Extended fromInt64(std::int64_t)        exact (every int64 fits 64 bits)
//   Extended add/subtract/multiply/divide(Extended, Extended)
//   Extended squareRoot(Extended)
//     rounded once under the control word in force; these five are the
//     operations that obey its precision field
//   Extended loadPi()                       the unit's built-in pi, rounded
//                                           by the rounding field alone
//   Extended arcTangentOverOne(Extended y)  two-argument arctangent of y over 1,
//                                           delivered rounded to extended
//   std::int64_t convertTowardZero(Extended)
//     save the control word, set rounding toward zero and 64-bit precision,
//     convert, wait for the conversion, restore the saved word
//   bool magnitudeAtMost(Extended x, Extended bound)   |x| <= |bound|
//   bool magnitudeBelow(Extended x, Extended bound)    |x| <  |bound|
//   bool isNegative(Extended)               below zero (so -0 is not)
//     FABS (exact, no flag), then an ordered FCOMIP: a NaN or an invalid
//     encoding compares false and is an invalid operation
//   std::uint16_t readControlWord()
//   std::uint16_t readStatusFlags()         exception flags, status bits 0..5
//   std::uint16_t readStatusWord()          the whole status word (the model's
//                                           holds the flags alone)
//   void resetEnvironment(std::uint16_t)    clear pending exception flags,
//                                           load the word, wait until in force
//   void restoreEnvironment(std::uint16_t word, std::uint16_t status)
//     load the word and the status word readStatusWord gave, the stack top
//     aside: every flag comes back, also one whose exception the word
//     unmasks (pending again, on the x87, for its next waiting instruction)
// Each operation is done where the source puts it, between the changes of
// the word around it: no implementation may let the compiler merge, move or
// fold an operation across a change of the word.
#ifndef ANGLES_EXTENDED_UNIT_H
#define ANGLES_EXTENDED_UNIT_H

#include "angles/extended_value.h"

#if ANGLES_UNIT_SOFTWARE
#include "src/angles/unit/soft/extended_unit_soft.h"
namespace angles {
namespace unit = soft;
}  // namespace angles
#else
#include "src/angles/unit/x87/extended_unit_x87.h"
namespace angles {
namespace unit = x87;
}  // namespace angles
#endif

#endif  // ANGLES_EXTENDED_UNIT_H
