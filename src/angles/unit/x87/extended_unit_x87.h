// The extended unit on the x87 itself (GCC or Clang, x86-64 or i686).
//
// Every operation whose result, flags or trap depends on the control word is
// one volatile asm statement: the arithmetic, FSQRT, FLDPI, FPATAN, the
// truncating conversion and the comparisons. Plain
// `long double` arithmetic would not do: without -frounding-math the compiler
// assumes round to nearest at 64 bits, folds constant operands at compile time,
// and merges or moves equal operations across a change of the word; an asm
// statement that is not volatile is a pure function of its operands to the
// compiler, and it merges two FLDPIs on either side of an FLDCW. A volatile
// asm statement is never merged or deleted, and neither GCC nor Clang moves
// one across another: so each operation runs where the source puts it,
// between the word loads that surround it (resetEnvironment, restoreEnvironment
// and the truncating conversion are volatile asm too). The operands still
// travel in the unit's registers ("t" and "u" are st(0) and st(1)), so this
// costs no store or load; what it costs is the compiler's freedom to schedule
// the operations among themselves, which the x87's single stack leaves little
// of anyway.
#ifndef ANGLES_EXTENDED_UNIT_X87_H
#define ANGLES_EXTENDED_UNIT_X87_H

#include <cstdint>

#include "angles/extended_value_x87.h"

#ifndef __GCC_ASM_FLAG_OUTPUTS__
#error "the x87 unit layer reads FCOMIP's result from the flags (asm flag outputs)"
#endif

namespace angles::x87 {

inline long double toNative(Extended x) { return x.native(); }
inline Extended fromNative(long double native) { return Extended::fromNative(native); }

// FILD: exact, since every 64-bit integer fits the 64-bit significand, and it
// neither rounds nor raises a flag, whatever the word.
inline Extended fromInt64(std::int64_t value) {
  return fromNative(static_cast<long double>(value));
}

// With st(1) = a and st(0) = b the popping forms leave the result in st(0):
// GNU as's FSUBRP and FDIVRP compute st(1) - st(0) and st(1) / st(0). The
// operand order is also the one the unit's NaN rules see (of two quiet NaNs
// the one with the larger significand is delivered). The "st(1)" clobber says
// that the pop consumed the second operand. `instruction` is the asm
// template, a string literal, which cannot stand in parentheses.
#define ANGLES_X87_BINARY(name, instruction)                                  \
  inline Extended name(Extended a, Extended b) {                              \
    long double result;                                                       \
    __asm__ __volatile__(instruction /* NOLINT(bugprone-macro-parentheses) */ \
                         : "=t"(result)                                       \
                         : "0"(toNative(b)), "u"(toNative(a))                 \
                         : "st(1)");                                          \
    return fromNative(result);                                                \
  }

// Each rounded once under the control word (precision and rounding fields).
ANGLES_X87_BINARY(add, "faddp")
ANGLES_X87_BINARY(subtract, "fsubrp")
ANGLES_X87_BINARY(multiply, "fmulp")
ANGLES_X87_BINARY(divide, "fdivrp")

#undef ANGLES_X87_BINARY

// FSQRT: correctly rounded under the control word.
inline Extended squareRoot(Extended x) {
  long double root = toNative(x);
  __asm__ __volatile__("fsqrt" : "+t"(root));
  return fromNative(root);
}

// FLDPI: the unit's pi, rounded by the rounding field alone. Under round to
// nearest this is 0xC90FDAA22168C235 x 2^-62, about 5.0e-20 above pi; down or
// toward zero give ...C234.
inline Extended loadPi() {
  long double pi;
  __asm__ __volatile__("fldpi" : "=t"(pi));
  return fromNative(pi);
}

// FPATAN computes atan(st1 / st0) and pops; with st0 = 1 that is atan(y),
// rounded by the unit itself to extended (error below one ulp). The FLD1
// needs a free register: clobbering st(1) is how the compiler is told to
// leave one.
inline Extended arcTangentOverOne(Extended y) {
  long double angle = toNative(y);
  __asm__ __volatile__("fld1\n\tfpatan" : "+t"(angle) : : "st(1)");
  return fromNative(angle);
}

inline std::uint16_t readControlWord() {
  std::uint16_t word;
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
  return word;
}

// The whole status word: the exception flags (bits 0..5), the stack fault
// (6), the error summary and busy bits (7 and 15), the condition codes and
// the stack top. FNSTSW does not wait, so a flag pending under an unmasked
// exception is read, not trapped.
inline std::uint16_t readStatusWord() {
  std::uint16_t status;
  __asm__ __volatile__("fnstsw %0" : "=m"(status));
  return status;
}

// The exception flags raised since the last reset (status word bits 0..5).
inline std::uint16_t readStatusFlags() {
  return static_cast<std::uint16_t>(readStatusWord() & 0x3F);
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

// FABS (exact, no flag), then an ordered FCOMIP: a NaN or an invalid encoding
// compares false and is an invalid operation.
// The bound is compared against x, so that the condition read (above, or above
// or equal: CF clear) is false for an unordered pair, which sets CF; both
// operands are popped.
inline bool magnitudeAtMost(Extended x, Extended bound) {
  bool atMost;
  __asm__ __volatile__(
      "fabs\n\t"
      "fxch\n\t"
      "fabs\n\t"
      "fcomip %%st(1), %%st\n\t"
      "fstp %%st(0)"
      : "=@ccae"(atMost)
      : "t"(toNative(x)), "u"(toNative(bound))
      : "st", "st(1)");
  return atMost;
}
inline bool magnitudeBelow(Extended x, Extended bound) {
  bool below;
  __asm__ __volatile__(
      "fabs\n\t"
      "fxch\n\t"
      "fabs\n\t"
      "fcomip %%st(1), %%st\n\t"
      "fstp %%st(0)"
      : "=@cca"(below)
      : "t"(toNative(x)), "u"(toNative(bound))
      : "st", "st(1)");
  return below;
}
// 0 above x, in the same ordered compare: so -0 is not negative. The FLDZ
// needs a free register, hence the st(1) clobber, as for FPATAN.
inline bool isNegative(Extended x) {
  bool negative;
  __asm__ __volatile__(
      "fldz\n\t"
      "fcomip %%st(1), %%st\n\t"
      "fstp %%st(0)"
      : "=@cca"(negative)
      : "t"(toNative(x))
      : "st", "st(1)");
  return negative;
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

// Loads `word` and the status word `status` (as readStatusWord gave it)
// whole but for the stack top (bits 11..13), which stays the register
// stack's: the flags, the stack fault, the summary and busy bits and the
// condition codes are `status`'s again. A flag whose exception `word`
// unmasks is pending again as it was, and traps at the next waiting
// instruction, as it would have without the library between. No
// instruction sets the status word but FLDENV, which loads the whole
// environment and does not wait: the current one is stored first (FNSTENV,
// which also masks every exception until the FLDENV) and only its control
// word and status word are replaced, so the register stack's tags and top
// stay as they are.
inline void restoreEnvironment(std::uint16_t word, std::uint16_t status) {
  // The 28-byte environment of 32-bit protected mode (what FNSTENV stores on
  // x86-64 too): control word at byte 0, status word at byte 4.
  struct alignas(4) Image {
    std::uint16_t halves[14];
  } image;
  constexpr std::uint16_t kStackTop = 0x3800;
  const auto kept = static_cast<std::uint16_t>(status & ~kStackTop);
  std::uint16_t current;
  // The image is addressed through a register: an offset added to a memory
  // operand ("4+%[image]") is text the assembler must re-parse, and under
  // some frame layouts it comes out as "4+(%rsp)".
  __asm__ __volatile__(
      "fnstenv (%[image])\n\t"
      "movw %[word], (%[image])\n\t"
      "movw 4(%[image]), %[current]\n\t"
      "andw %[top], %[current]\n\t"
      "orw %[kept], %[current]\n\t"
      "movw %[current], 4(%[image])\n\t"
      "fldenv (%[image])"
      : [current] "=&r"(current)
      : [image] "r"(&image), [word] "r"(word), [kept] "r"(kept), [top] "i"(kStackTop)
      : "memory");
}

}  // namespace angles::x87

#endif  // ANGLES_EXTENDED_UNIT_X87_H
