// The extended unit as an exact software model of the x87, in integer
// arithmetic only: no host floating point (on i686 the host's own x87 would
// add its precision), no assembly, no 128-bit integer type required. The
// same bits on every CPU.
//
// The model keeps the unit's state per thread, as each thread has its own
// x87 (soft_state.h): a control word (precision, rounding and the exception
// masks, read back with reserved bit 6 set, as FNSTCW shows it) and the six
// exception flags of the status word. Every operation behaves as its x87 instruction with the
// masked exceptions: the same 80 bits for every operand class (signed zeros,
// denormals, infinities, NaNs, and the non-canonical encodings the x87
// rejects as invalid operands) and the same flags. When invalid operation,
// zero divide or overflow arises unmasked, the operation throws instead of
// delivering a result: EInvalidOp, EDivisionByZero or EFloatOverflow
// (extended_math.h), raised at the return address into the caller, which is
// where the program's report shows it. Unmasked denormal operand, underflow
// and inexact are not modelled: they behave as masked (the program never
// unmasks them).
//
// Each result is rounded once, by the one rounding exit (soft_rounding.h);
// the arctangent (soft_arctangent.h) leaves through it too. Add, subtract,
// multiply, divide and square root have an inline fast path
// for normal operands under 64-bit precision and round to nearest (the
// program's word), which calls the same integer core (soft_cores.h) and exit
// as the general operation and leaves every other case to it.
#ifndef ANGLES_EXTENDED_UNIT_SOFT_H
#define ANGLES_EXTENDED_UNIT_SOFT_H

#include <cstdint>

#include "angles/extended_value_soft.h"
#include "src/angles/unit/soft/soft_fast_paths.h"
#include "src/angles/unit/soft/soft_operand.h"
#include "src/angles/unit/soft/soft_rounding.h"
#include "src/angles/unit/soft/soft_state.h"
#include "src/angles/wide/compiler_support.h"

namespace angles::soft {

namespace detail {

// The operations; each is out of line so that its return address is the
// caller's, for the report of an unmasked exception.
Extended add(Extended a, Extended b);
Extended subtract(Extended a, Extended b);
Extended multiply(Extended a, Extended b);
Extended divide(Extended a, Extended b);
Extended squareRoot(Extended x);
Extended arcTangentOverOne(Extended y);
// FISTP under `rounding`: NaN, infinity, an invalid encoding or a rounded
// value outside int64 is an invalid operation, whose masked result is the
// integer indefinite 0x8000000000000000.
std::int64_t convert(Extended x, unsigned rounding);
bool magnitudeAtMost(Extended x, Extended bound);
bool magnitudeBelow(Extended x, Extended bound);
bool isNegative(Extended x);

}  // namespace detail

// FILD: exact, no flag. Zero is +0.
constexpr Extended fromInt64(std::int64_t value) {
  if (value == 0) return Extended::fromBits(0, 0);
  const std::uint64_t magnitude =
      value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const int shift = compiler::leadingZeros(magnitude);
  return detail::pack(value < 0, detail::kBias + 63 - shift, magnitude << shift);
}

// Rounded once under the control word (precision and rounding fields).
inline Extended add(Extended a, Extended b) {
  Extended r;
  return detail::fast::add(a, b, false, r) ? r : detail::add(a, b);
}
inline Extended subtract(Extended a, Extended b) {
  Extended r;
  return detail::fast::add(a, b, true, r) ? r : detail::subtract(a, b);
}
inline Extended multiply(Extended a, Extended b) {
  Extended r;
  return detail::fast::multiply(a, b, r) ? r : detail::multiply(a, b);
}
inline Extended divide(Extended a, Extended b) {
  Extended r;
  return detail::fast::divide(a, b, r) ? r : detail::divide(a, b);
}
inline Extended squareRoot(Extended x) {
  Extended r;
  return detail::fast::squareRoot(x, r) ? r : detail::squareRoot(x);
}

// FLDPI: the unit's pi, held to more than 64 bits inside the unit and rounded
// by the rounding field alone (precision control does not apply, no flag is
// raised, so the exit's inexact is dropped). Down or toward zero give ...C234,
// to nearest or up ...C235: pi's bits after the 64th are 0xC4C6..., above the
// halfway point.
inline Extended loadPi() {
  constexpr std::uint64_t kPiHigh = 0xC90FDAA22168C234u;  // floor(pi * 2^62)
  constexpr std::uint64_t kPiLow = 0xC4C6628B80DC1CD1u;   // the next 64 bits of pi
  // pi in [2, 4): the exponent of 2^1.
  return detail::roundToExtended(false, detail::kBias + 1, kPiHigh, kPiLow,
                                 detail::Mode{0, detail::roundingInForce()})
      .value();
}

// atan(y) correctly rounded to 64 bits under the rounding field (FPATAN of y
// over +1; its last bit may differ from the hardware's, whose error is below
// one unit in the last place).
inline Extended arcTangentOverOne(Extended y) { return detail::arcTangentOverOne(y); }

inline std::uint16_t readControlWord() {
  return static_cast<std::uint16_t>(detail::environment().control | 0x0040);
}

// The x87's procedure, on the model's word: save it, set 64-bit precision and
// rounding toward zero (masks unchanged), convert, restore. An unmasked
// invalid operation throws before the restore, leaving the truncating word in
// force, as the trap at the x87's FWAIT does.
inline std::int64_t convertTowardZero(Extended x) {
  detail::Environment& state = detail::environment();
  const std::uint16_t saved = state.control;
  state.control = static_cast<std::uint16_t>(saved | detail::kResultFields);
  const std::int64_t result = detail::convert(x, detail::roundingOf(state.control));
  state.control = saved;
  return result;
}

// FABS (exact, no flag), then an ordered FCOMIP: a NaN or an invalid encoding
// compares false and is an invalid operation.
inline bool magnitudeAtMost(Extended x, Extended bound) {
  if (detail::fast::isNormalOrZero(x) && detail::fast::isNormalOrZero(bound)) {
    return detail::fast::compareMagnitudes(x, bound) <= 0;
  }
  return detail::magnitudeAtMost(x, bound);
}
inline bool magnitudeBelow(Extended x, Extended bound) {
  if (detail::fast::isNormalOrZero(x) && detail::fast::isNormalOrZero(bound)) {
    return detail::fast::compareMagnitudes(x, bound) < 0;
  }
  return detail::magnitudeBelow(x, bound);
}
inline bool isNegative(Extended x) {
  if (detail::fast::isNormal(x)) return detail::signBit(x);
  return detail::isNegative(x);
}

// FNCLEX, then FLDCW.
inline void resetEnvironment(std::uint16_t word) {
  detail::Environment& state = detail::environment();
  state.status = 0;
  state.control = static_cast<std::uint16_t>(word & detail::kControlFields);
}

// The exception flags raised since the last reset (status word bits 0..5);
// the x87 side has FNSTSW, this is the model's.
inline std::uint16_t readStatusFlags() { return detail::environment().status; }

// The model's status word holds the flags alone.
inline std::uint16_t readStatusWord() { return readStatusFlags(); }

// Loads `word` and the flags of `status`, as the x87 side does: a flag whose
// exception the word unmasks is raised again too (the model throws as it
// raises a flag, not when one is loaded).
inline void restoreEnvironment(std::uint16_t word, std::uint16_t status) {
  detail::Environment& state = detail::environment();
  state.control = static_cast<std::uint16_t>(word & detail::kControlFields);
  state.status = static_cast<std::uint16_t>(status & detail::kFlagBits);
}

}  // namespace angles::soft

#endif  // ANGLES_EXTENDED_UNIT_SOFT_H
