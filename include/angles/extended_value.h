// The extended real as a value type: part of the unit layer (see
// extended_unit.h), since how a value is held is the unit's business. Every
// implementation provides, in its own namespace, the same class Extended:
//   static constexpr Extended fromBits(std::uint16_t signExponent,
//                                      std::uint64_t significand)
//       a value from its fields
//   std::uint64_t significand() const     the 64-bit significand
//   std::uint16_t signExponent() const    sign in bit 15, biased exponent
//   operator== / operator!=               on all 80 bits (so -0 != +0)
// and this header makes the one the build chose angles::Extended.
#ifndef ANGLES_EXTENDED_VALUE_H
#define ANGLES_EXTENDED_VALUE_H

#include "angles/extended_unit_config.h"

#if ANGLES_UNIT_SOFTWARE
#include "angles/extended_value_soft.h"
namespace angles {
using Extended = soft::Extended;
}  // namespace angles
#elif defined(__i386__) || defined(__x86_64__)
#include "angles/extended_value_x87.h"
namespace angles {
using Extended = x87::Extended;
}  // namespace angles
#else
#error "the x87 unit needs an x86 processor: configure with ANGLES_UNIT=software"
#endif

#endif  // ANGLES_EXTENDED_VALUE_H
