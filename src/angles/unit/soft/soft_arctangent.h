// The arctangent of the software model of the extended unit: atan(y) of an
// 80-bit value, correctly rounded to a 64-bit significand, in integer
// arithmetic only (no host floating point, so it means the same on every CPU).
// It takes the model's value, classifies it as every operation does (unpack),
// and leaves through the one rounding exit (soft_rounding.h) with the model's
// Result.
//
// Operand classes, as the x87's FPATAN of y over +1 treats them:
//   +-0                   exact, sign kept, no flag
//   denormal, pseudo-denormal (exponent 0, integer bit set)
//                         denormal-operand flag; the result is y or its
//                         neighbour towards zero (atan y lies just inside y),
//                         with underflow when that result is below 2^-16382
//                         (tininess after rounding, as the hardware reports it)
//   normal                correctly rounded; inexact (atan y is irrational for
//                         every rational y != 0, so no result is exact)
//   +-infinity            +-pi/2 rounded, inexact
//   quiet NaN             returned as it is
//   signalling NaN        invalid, returned quieted (bit 62 set)
//   unnormal, pseudo-infinity, pseudo-NaN (integer bit clear, exponent not 0)
//                         invalid, the default NaN (sign 1, 0x7FFF, 0xC000...)
#ifndef ANGLES_SOFT_ARCTANGENT_H
#define ANGLES_SOFT_ARCTANGENT_H

#include "angles/extended_value_soft.h"
#include "src/angles/unit/soft/soft_operand.h"
#include "src/angles/unit/soft/soft_state.h"

namespace angles::soft::detail {

// atan(y) correctly rounded to a 64-bit significand under `rounding`, the
// rounding-control field (Rounding). The precision-control field does not
// apply (the unit's transcendental results are always 64 bits). Denormal
// results underflow gradually in the 15-bit exponent range.
Result arcTangent(Extended y, unsigned rounding);

// Which evaluation decides a result. The rounding test of the fast one rarely
// fails, so the accurate evaluation has an entry of its own, to be measured
// and checked on arguments that would not reach it.
enum class ArctangentPath {
  kSpecial,    // zero, infinity, NaN, invalid encoding
  kTiny,       // |y| < 2^-33 or denormal: y or its neighbour
  kFast,       // ~128-bit evaluation, decided by its rounding test
  kAccurate,   // ~256-bit evaluation, decided by its rounding test
  kUndecided,  // neither test decided; the accurate evaluation's rounding is returned
};

ArctangentPath arcTangentPath(Extended y, unsigned rounding);

// arcTangent with the fast evaluation skipped.
Result arcTangentAccurate(Extended y, unsigned rounding);

}  // namespace angles::soft::detail

#endif  // ANGLES_SOFT_ARCTANGENT_H
