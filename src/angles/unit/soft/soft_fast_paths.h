// Inline fast paths of the software model (extended_unit_soft.h) for the
// common case: normal operands under 64-bit precision and round to nearest.
// Each one classifies its operands cheaply, calls the operation's integer core
// (soft_cores.h) and the one rounding exit with that mode as a constant, so it
// gives exactly what the general operation in soft_arithmetic.cpp gives there.
// It declines (returns false, having changed nothing) for any other operand
// or mode and for a result at either end of the exponent range, so that the
// general operation decides. The differential test against the x87 covers
// both, since most of its cases under that word take these.
#ifndef ANGLES_SOFT_FAST_PATHS_H
#define ANGLES_SOFT_FAST_PATHS_H

#include <cstdint>

#include "angles/extended_value_soft.h"
#include "src/angles/unit/soft/soft_cores.h"
#include "src/angles/unit/soft/soft_operand.h"
#include "src/angles/unit/soft/soft_rounding.h"
#include "src/angles/unit/soft/soft_state.h"

namespace angles::soft::detail {

namespace fast {

// Exponent field 1..0x7FFE and the integer bit set.
constexpr bool isNormal(Extended x) {
  return static_cast<unsigned>(exponentField(x)) - 1u < kMaxExponent - 1u &&
         (x.significand() & kIntegerBit) != 0;
}

constexpr bool isNormalOrZero(Extended x) {
  return isNormal(x) || (exponentField(x) == 0 && x.significand() == 0);
}

// A normal operand as the cores take it, without unpack's classification.
constexpr Operand operand(Extended x, bool negated = false) {
  return {Kind::kFinite, signBit(x) != negated, false, exponentField(x), x.significand()};
}

// Precision field 11 and rounding field 00.
inline bool nearest64() { return (environment().control & kResultFields) == 0x0300u; }

// The fast exit: the exact result rounded under kNearest64 and its inexact
// flag raised. It declines an exponent at either end of the range (below 1,
// or 0x7FFE, where rounding may overflow, which may trap): the general
// operation rounds those, and knowing them absent lets the compiler drop both
// ends of the exit from the inline code.
inline bool accept(const Exact& exact, Extended& out) {
  if (exact.exponent < 1 || exact.exponent >= kMaxExponent - 1) return false;
  const Result r = roundExact(exact, kNearest64);
  if (r.flags != 0) raiseFlags(r.flags);
  out = r.value();
  return true;
}

// a + b, or a - b with negateB.
inline bool add(Extended a, Extended b, bool negateB, Extended& out) {
  if (!isNormal(a) || !isNormal(b) || !nearest64()) return false;
  const Exact sum = addFinite(operand(a), operand(b, negateB));
  if (sum.significand == 0) {
    out = roundSum(sum, kNearest64).value();  // an exact zero, no flag
    return true;
  }
  return accept(sum, out);
}

inline bool multiply(Extended a, Extended b, Extended& out) {
  if (!isNormal(a) || !isNormal(b) || !nearest64()) return false;
  return accept(multiplyFinite(operand(a), operand(b)), out);
}

inline bool divide(Extended a, Extended b, Extended& out) {
  if (!isNormal(a) || !isNormal(b) || !nearest64()) return false;
  return accept(divideFinite(operand(a), operand(b)), out);
}

inline bool squareRoot(Extended x, Extended& out) {
  if (!isNormal(x) || signBit(x) || !nearest64()) return false;
  return accept(squareRootFinite(operand(x)), out);
}

// |x| against |bound| for normal operands or zeros: no flag can arise.
constexpr int compareMagnitudes(Extended x, Extended bound) {
  const std::int32_t fx = exponentField(x);
  const std::int32_t fb = exponentField(bound);
  if (fx != fb) return fx < fb ? -1 : 1;
  if (x.significand() != bound.significand()) return x.significand() < bound.significand() ? -1 : 1;
  return 0;
}

}  // namespace fast

}  // namespace angles::soft::detail

#endif  // ANGLES_SOFT_FAST_PATHS_H
