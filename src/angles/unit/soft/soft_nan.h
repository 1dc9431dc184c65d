// The x87's rules for NaNs, as the software model follows them: the default
// NaN an invalid operation delivers, and which NaN operand a result carries.
#ifndef ANGLES_SOFT_NAN_H
#define ANGLES_SOFT_NAN_H

#include <cstdint>

#include "angles/extended_value_soft.h"
#include "src/angles/unit/soft/soft_operand.h"
#include "src/angles/unit/soft/soft_state.h"

namespace angles::soft::detail {

// The x87's default NaN ("real indefinite"): negative, quiet, no payload.
inline constexpr Extended kDefaultNaN = pack(true, kMaxExponent, kIntegerBit | kQuietBit);

// The masked result of an invalid operation: the default NaN.
constexpr Result invalidOperation() { return makeResult(kDefaultNaN, kFlagInvalid); }

// A NaN operand's result: a signalling NaN is quietened (and is an invalid
// operation); of two NaNs a quiet one wins over a signalling one, otherwise
// the larger significand wins, and of two equal significands the positive
// one (the hardware's choice, whatever the operand order).
constexpr Result propagateNaN(Extended a, const Operand& oa, Extended b, const Operand& ob) {
  const unsigned flags =
      (oa.kind == Kind::kSignalingNaN || ob.kind == Kind::kSignalingNaN) ? kFlagInvalid : 0u;
  Extended chosen = isNaN(oa) ? a : b;
  if (isNaN(oa) && isNaN(ob)) {
    if (oa.kind != ob.kind) {
      chosen = oa.kind == Kind::kQuietNaN ? a : b;
    } else if (a.significand() != b.significand()) {
      chosen = a.significand() > b.significand() ? a : b;
    } else {
      chosen = oa.negative ? b : a;
    }
  }
  return {chosen.significand() | kQuietBit, chosen.signExponent(),
          static_cast<std::uint16_t>(flags)};
}

}  // namespace angles::soft::detail

#endif  // ANGLES_SOFT_NAN_H
