// The extended real as a value type: part of the unit layer (see
// extended_unit.h), since how a value is held is the unit's business. Every
// implementation provides the same class angles::Extended:
//   static constexpr Extended fromBits(std::uint16_t signExponent,
//                                      std::uint64_t significand)
//       a normal value or zero from its fields
//   std::uint64_t significand() const     the 64-bit significand
//   std::uint16_t signExponent() const    sign in bit 15, biased exponent
//   operator== / operator!=               on all 80 bits (so -0 != +0)
#ifndef ANGLES_EXTENDED_VALUE_H
#define ANGLES_EXTENDED_VALUE_H

#if defined(__i386__) || defined(__x86_64__)
#include "extended_value_x87.h"
#else
#error "no implementation of the extended floating-point unit for this CPU"
#endif

#endif  // ANGLES_EXTENDED_VALUE_H
