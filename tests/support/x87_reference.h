// The x87 itself as the oracle for the software model: each case's operation
// run as its instruction, with every exception masked, under the case's
// precision and rounding fields, and the flags it raised read back with
// FNSTSW. x86 only (inline assembly).
#ifndef ANGLES_TESTS_X87_REFERENCE_H
#define ANGLES_TESTS_X87_REFERENCE_H

#include "unit_cases.h"

namespace unitcases {

Outcome runX87(const Case& c);

}  // namespace unitcases

#endif  // ANGLES_TESTS_X87_REFERENCE_H
