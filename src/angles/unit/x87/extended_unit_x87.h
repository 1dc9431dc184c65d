// The extended unit on the x87 itself (GCC or Clang, x86-64 or i686).
//
// On these targets `long double` is the x87 80-bit format and every
// long-double operation is one x87 instruction (FADD, FSUB, FMUL, FDIV), which
// rounds to the precision and rounding fields of the control word. x87 has no
// fused multiply-add, and the project builds without -ffast-math, so the
// compiler neither contracts nor reassociates these operations. What C++ has
// no word for (FSQRT without errno handling, FLDPI, FPATAN, the control word,
// the truncating conversion) is inline assembly.
#ifndef ANGLES_EXTENDED_UNIT_X87_H
#define ANGLES_EXTENDED_UNIT_X87_H

#include <cstdint>

#include "angles/extended_value_x87.h"

namespace angles::x87 {

inline long double toNative(Extended x) { return x.native(); }
inline Extended fromNative(long double native) { return Extended::fromNative(native); }

// FILD: exact, since every 64-bit integer fits the 64-bit significand.
inline Extended fromInt64(std::int64_t value) {
  return fromNative(static_cast<long double>(value));
}

inline Extended add(Extended a, Extended b) { return fromNative(toNative(a) + toNative(b)); }
inline Extended subtract(Extended a, Extended b) { return fromNative(toNative(a) - toNative(b)); }
inline Extended multiply(Extended a, Extended b) { return fromNative(toNative(a) * toNative(b)); }
inline Extended divide(Extended a, Extended b) { return fromNative(toNative(a) / toNative(b)); }

// FSQRT: correctly rounded under the control word.
inline Extended squareRoot(Extended x) {
  long double root = toNative(x);
  __asm__("fsqrt" : "+t"(root));
  return fromNative(root);
}

// FLDPI: under round to nearest this is 0xC90FDAA22168C235 x 2^-62, about
// 5.0e-20 above pi.
inline Extended loadPi() {
  long double pi;
  __asm__("fldpi" : "=t"(pi));
  return fromNative(pi);
}

// FPATAN computes atan(st1 / st0) and pops; with st0 = 1 that is atan(y),
// rounded by the unit itself to extended (error below one ulp).
inline Extended arcTangentOverOne(Extended y) {
  long double angle = toNative(y);
  __asm__("fld1\n\tfpatan" : "+t"(angle));
  return fromNative(angle);
}

inline std::uint16_t readControlWord() {
  std::uint16_t word;
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
  return word;
}

// One asm block, so that no other floating-point work can be scheduled while
// the rounding is toward zero. Bits 8..11 set: precision 64 bits, rounding
// toward zero; the exception masks stay as they were. FWAIT makes sure the
// conversion (and any exception it raises) has completed before the saved
// word comes back.
inline std::int64_t convertTowardZero(Extended x) {
  long double native = toNative(x);
  std::int64_t result;
  std::uint16_t saved;
  std::uint16_t chopping;
  __asm__ __volatile__(
      "fnstcw %[saved]\n\t"
      "movzwl %[saved], %%eax\n\t"
      "orl $0x0F00, %%eax\n\t"
      "movw %%ax, %[chopping]\n\t"
      "fldcw %[chopping]\n\t"
      "fistpll %[result]\n\t"
      "fwait\n\t"
      "fldcw %[saved]"
      : [result] "=m"(result), [saved] "=m"(saved), [chopping] "=m"(chopping)
      : "t"(native)
      : "st", "eax");
  return result;
}

// Magnitude comparisons: FABS is exact and the comparison quiet. A NaN is
// neither at most nor below anything.
inline bool magnitudeAtMost(Extended x, Extended bound) {
  return __builtin_fabsl(toNative(x)) <= __builtin_fabsl(toNative(bound));
}
inline bool magnitudeBelow(Extended x, Extended bound) {
  return __builtin_fabsl(toNative(x)) < __builtin_fabsl(toNative(bound));
}
inline bool isNegative(Extended x) { return toNative(x) < 0; }

// FISTP under the rounding in force (to nearest, ties to even, under the
// program's word); |x| below 2^63.
inline std::int64_t convertToNearest(Extended x) {
  long double native = toNative(x);
  std::int64_t result;
  __asm__("fistpll %0" : "=m"(result) : "t"(native) : "st");
  return result;
}

// FNCLEX first: a flag left pending from before would otherwise trap at the
// first waiting instruction once its exception is unmasked.
inline void resetEnvironment(std::uint16_t word) {
  __asm__ __volatile__(
      "fnclex\n\t"
      "fldcw %0\n\t"
      "fwait"
      :
      : "m"(word)
      : "memory");
}

}  // namespace angles::x87

#endif  // ANGLES_EXTENDED_UNIT_X87_H
