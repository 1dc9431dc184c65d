/*
 * Runs a case as real x87 instructions. runX87 turns both operands into their ten-byte memory form
 * and masks all six exceptions in the case's control word. It then picks an instruction block that
 * swaps that word in, executes, and swaps the caller's word back. Arithmetic and loads leave an
 * 80-bit result for fromMemory to unpack, while conversions and comparisons build their Outcome
 * directly, with a zero sign and exponent. Each block must leave the register stack empty and the
 * caller's control word restored, since the surrounding compiled code relies on both.
 */
#include "x87_reference.h"

#include <cstring>

namespace unitcases {

namespace {

// The ten bytes of the memory format, which FLDT and FSTPT move unchanged
// (no rounding, no flag, a signalling NaN or an unnormal as it is).
struct alignas(16) Memory80 {
  // Only the first ten bytes carry the value; the other six are padding that fldt and fstpt never
  // touch.
  unsigned char bytes[16];
};

// x86 is little-endian, so the significand goes in bytes 0 to 7 and the sign and exponent in bytes
// 8 and 9. Copying raw bits keeps encodings that a floating-point assignment could alter.
Memory80 toMemory(Extended x) {
  Memory80 m{};
  const std::uint64_t significand = x.significand();
  const std::uint16_t signExponent = x.signExponent();
  std::memcpy(m.bytes, &significand, 8);
  std::memcpy(m.bytes + 8, &signExponent, 2);
  return m;
}

// The mask 0x3F keeps the six exception flags and drops the stack fault bit, the condition codes
// and the stack top, which say nothing about the arithmetic.
Outcome fromMemory(const Memory80& m, std::uint16_t status) {
  std::uint64_t significand = 0;
  std::uint16_t signExponent = 0;
  std::memcpy(&significand, m.bytes, 8);
  std::memcpy(&signExponent, m.bytes + 8, 2);
  return {signExponent, significand, status & 0x3Fu};
}

// Each block saves the caller's word, loads the case's (all masked), clears
// the flags, runs the instruction, reads the status and restores the word, so
// that no other floating-point work runs under the case's word. With st(1) =
// a and st(0) = b, GNU as's FSUBRP and FDIVRP compute a - b and a / b.
#define ANGLES_X87_BINARY(instruction)                          \
  __asm__ __volatile__(                                         \
      "fnstcw %[saved]\n\t"                                     \
      "fldcw %[word]\n\t"                                       \
      "fnclex\n\t"                                              \
      "fldt %[a]\n\t"                                           \
      "fldt %[b]\n\t" instruction                               \
      "\n\t"                                                    \
      "fstpt %[r]\n\t"                                          \
      "fnstsw %[status]\n\t"                                    \
      "fnclex\n\t"                                              \
      "fldcw %[saved]"                                          \
      : [r] "=m"(r), [status] "=m"(status), [saved] "=m"(saved) \
      : [a] "m"(a), [b] "m"(b), [word] "m"(word)                \
      : "st", "st(1)", "memory")

// The same sequence with a single operand. The second fnclex comes before the caller's word
// returns: a flag still set there could trap at the next waiting instruction if that word unmasks
// it.
#define ANGLES_X87_UNARY(instruction)                           \
  __asm__ __volatile__(                                         \
      "fnstcw %[saved]\n\t"                                     \
      "fldcw %[word]\n\t"                                       \
      "fnclex\n\t"                                              \
      "fldt %[a]\n\t" instruction                               \
      "\n\t"                                                    \
      "fstpt %[r]\n\t"                                          \
      "fnstsw %[status]\n\t"                                    \
      "fnclex\n\t"                                              \
      "fldcw %[saved]"                                          \
      : [r] "=m"(r), [status] "=m"(status), [saved] "=m"(saved) \
      : [a] "m"(a), [word] "m"(word)                            \
      : "st", "st(1)", "memory")

// fistpll rounds by the rounding field of the word passed in, so -1.5 gives -2 to nearest and -1
// toward zero. A NaN or a value outside 64 bits stores the most negative integer and raises the
// invalid flag, as that exception is masked.
Outcome toInteger(const Memory80& a, std::uint16_t word) {
  std::int64_t r = 0;
  std::uint16_t status = 0;
  std::uint16_t saved = 0;
  __asm__ __volatile__(
      "fnstcw %[saved]\n\t"
      "fldcw %[word]\n\t"
      "fnclex\n\t"
      "fldt %[a]\n\t"
      "fistpll %[r]\n\t"
      "fnstsw %[status]\n\t"
      "fnclex\n\t"
      "fldcw %[saved]"
      : [r] "=m"(r), [status] "=m"(status), [saved] "=m"(saved)
      : [a] "m"(a), [word] "m"(word)
      : "st", "memory");
  // The signed result travels as its bit pattern in the significand: -1 becomes sixteen F digits.
  return {0, static_cast<std::uint64_t>(r), status & 0x3Fu};
}

// FCOMIP of st(0) against st(1): CF and ZF give below and equal, PF unordered.
Outcome compare(const Memory80& left, const Memory80& right, bool absolute, bool below,
                std::uint16_t word) {
  // Each setcc instruction writes exactly one byte, hence the byte-sized outputs.
  unsigned char belowOrEqual = 0;
  unsigned char strictlyBelow = 0;
  unsigned char unordered = 0;
  std::uint16_t status = 0;
  std::uint16_t saved = 0;
  // The right operand is loaded first so that the left one ends in st(0), the side fcomip compares
  // from. fcomip pops the left and fstp the right; fstp leaves the CPU flags alone, so the setcc
  // instructions can still follow it.
  if (absolute) {
    __asm__ __volatile__(
        "fnstcw %[saved]\n\t"
        "fldcw %[word]\n\t"
        "fnclex\n\t"
        "fldt %[right]\n\t"
        "fabs\n\t"
        "fldt %[left]\n\t"
        "fabs\n\t"
        "fcomip %%st(1), %%st\n\t"
        "fstp %%st(0)\n\t"
        "setbe %[be]\n\t"
        "setb %[b]\n\t"
        "setp %[p]\n\t"
        "fnstsw %[status]\n\t"
        "fnclex\n\t"
        "fldcw %[saved]"
        : [be] "=m"(belowOrEqual), [b] "=m"(strictlyBelow), [p] "=m"(unordered),
          [status] "=m"(status), [saved] "=m"(saved)
        : [left] "m"(left), [right] "m"(right), [word] "m"(word)
        : "st", "st(1)", "memory", "cc");
  } else {
    // Without absolute, left is compared with zero and right is not read. Negative zero equals
    // zero, so it does not count as below.
    __asm__ __volatile__(
        "fnstcw %[saved]\n\t"
        "fldcw %[word]\n\t"
        "fnclex\n\t"
        "fldz\n\t"
        "fldt %[left]\n\t"
        "fcomip %%st(1), %%st\n\t"
        "fstp %%st(0)\n\t"
        "setbe %[be]\n\t"
        "setb %[b]\n\t"
        "setp %[p]\n\t"
        "fnstsw %[status]\n\t"
        "fnclex\n\t"
        "fldcw %[saved]"
        : [be] "=m"(belowOrEqual), [b] "=m"(strictlyBelow), [p] "=m"(unordered),
          [status] "=m"(status), [saved] "=m"(saved)
        : [left] "m"(left), [word] "m"(word)
        : "st", "st(1)", "memory", "cc");
  }
  // An unordered comparison sets CF and ZF as well as PF, so a NaN would look both below and
  // equal; testing unordered first makes the answer false.
  const bool truth = unordered == 0 && (below ? strictlyBelow != 0 : belowOrEqual != 0);
  return {0, truth ? 1u : 0u, status & 0x3Fu};
}

}  // namespace

Outcome runX87(const Case& c) {
  const Memory80 a = toMemory(c.a);
  const Memory80 b = toMemory(c.b);
  // Only the mask bits are forced on; the precision and rounding fields stay as the case has them.
  // A control of 0x1332 becomes 0x133F.
  const auto word = static_cast<std::uint16_t>(c.control | 0x3F);
  Memory80 r{};
  std::uint16_t status = 0;
  std::uint16_t saved = 0;
  switch (c.operation) {
    case Operation::kAdd:
      ANGLES_X87_BINARY("faddp");
      break;
    case Operation::kSubtract:
      ANGLES_X87_BINARY("fsubrp");
      break;
    case Operation::kMultiply:
      ANGLES_X87_BINARY("fmulp");
      break;
    case Operation::kDivide:
      ANGLES_X87_BINARY("fdivrp");
      break;
    case Operation::kSquareRoot:
      ANGLES_X87_UNARY("fsqrt");
      break;
    case Operation::kFromInt64:
      // A 64-bit significand holds every 64-bit integer exactly, so the precision and rounding
      // fields change nothing and no flag is raised that would need clearing before the restore.
      __asm__ __volatile__(
          "fnstcw %[saved]\n\t"
          "fldcw %[word]\n\t"
          "fnclex\n\t"
          "fildll %[n]\n\t"
          "fstpt %[r]\n\t"
          "fnstsw %[status]\n\t"
          "fldcw %[saved]"
          : [r] "=m"(r), [status] "=m"(status), [saved] "=m"(saved)
          : [n] "m"(c.integer), [word] "m"(word)
          : "st", "memory");
      break;
    // Despite the name, the rounding is whatever the case's control word selects.
    case Operation::kConvertToNearest:
      return toInteger(a, word);
    case Operation::kConvertTowardZero:
      // the truncation's procedure: 64-bit precision, toward zero, same masks
      return toInteger(a, static_cast<std::uint16_t>(word | 0x0F00));
    case Operation::kLoadPi:
      // fldpi rounds its constant by the rounding field but ignores the precision field, and does
      // not raise the inexact flag.
      __asm__ __volatile__(
          "fnstcw %[saved]\n\t"
          "fldcw %[word]\n\t"
          "fnclex\n\t"
          "fldpi\n\t"
          "fstpt %[r]\n\t"
          "fnstsw %[status]\n\t"
          "fldcw %[saved]"
          : [r] "=m"(r), [status] "=m"(status), [saved] "=m"(saved)
          : [word] "m"(word)
          : "st", "memory");
      break;
    case Operation::kMagnitudeAtMost:
      return compare(a, b, true, false, word);
    case Operation::kMagnitudeBelow:
      return compare(a, b, true, true, word);
    // The second operand only fills the parameter, since this form compares with zero.
    case Operation::kIsNegative:
      return compare(a, a, false, true, word);
  }
  // Reached only by the operations that stored an 80-bit result in r; the others have already
  // returned.
  return fromMemory(r, status);
}

}  // namespace unitcases
