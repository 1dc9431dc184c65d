// The software model's operations (see extended_unit_soft.h): each one first
// settles the operand classes in the x87's order of precedence (an invalid
// encoding, then a signalling NaN, then a quiet NaN, then the other invalid
// operations and zero divide, then the denormal operand), then works on the
// exact integer significands and leaves through roundToExtended.
#include <cstdint>

#include "angles/extended_failures.h"
#include "src/angles/unit/soft/extended_unit_soft.h"
#include "src/angles/unit/soft/soft_arctangent.h"
#include "src/angles/unit/soft/soft_cores.h"
#include "src/angles/unit/soft/soft_nan.h"
#include "src/angles/unit/soft/soft_operand.h"
#include "src/angles/unit/soft/soft_rounding.h"
#include "src/angles/unit/soft/soft_state.h"
#include "src/angles/wide/compiler_support.h"

namespace angles::soft {

namespace detail {

namespace {

// Computes each operation in two stages. An internal function works out a value together with the
// flags it earned, reading at most the mode from the environment; the entry points at the end then
// pass those flags to deliver, which records them and either returns or throws. Nothing is
// recorded before deliver runs, so an operation reports its flags once, with the caller's address.
// Of the six conditions, just the three in this mask can throw: denormal, underflow and inexact
// are recorded even when their control bits are clear.
constexpr unsigned kTrappable = kFlagInvalid | kFlagZeroDivide | kFlagOverflow;

// Throws by precedence: invalid first, then zero divide. The last throw tests nothing, so the
// caller must pass a non-zero value holding only kTrappable bits.
[[noreturn]] void raiseUnmasked(unsigned unmasked, std::uintptr_t address) {
  if ((unmasked & kFlagInvalid) != 0) throw EInvalidOp(address);
  if ((unmasked & kFlagZeroDivide) != 0) throw EDivisionByZero(address);
  throw EFloatOverflow(address);
}

// Records the flags; an unmasked invalid operation, zero divide or overflow
// ends the operation with its failure instead of a result.
void deliver(unsigned flags, std::uintptr_t address) {
  // Recorded before any throw, so the flags stay visible to whoever catches the failure.
  raiseFlags(flags);
  // A set control bit masks the flag at the same position, so the complement leaves the unmasked
  // ones.
  const unsigned unmasked = flags & ~static_cast<unsigned>(environment().control) & kTrappable;
  if (unmasked != 0) raiseUnmasked(unmasked, address);
}

Extended deliver(Result result, std::uintptr_t address) {
  deliver(result.flags, address);
  return result.value();
}

Mode currentMode() { return modeOf(environment().control); }

constexpr unsigned denormalFlag(const Operand& a, const Operand& b) {
  return (a.denormal || b.denormal) ? kFlagDenormal : 0u;
}

// A finite non-zero operand as it is, rounded to the precision in force.
Result roundOperand(const Operand& x, Mode mode) {
  return roundToExtended(x.negative, x.exponent, x.significand, 0, mode);
}

// One body serves sum and difference: negateB flips b's sign after unpacking, and everything below
// sees an addition.
Result addSigned(Extended a, Extended b, bool negateB) {
  const Operand oa = unpack(a);
  Operand ob = unpack(b);
  if (oa.kind == Kind::kUnsupported || ob.kind == Kind::kUnsupported) return invalidOperation();
  if (isNaN(oa) || isNaN(ob)) return propagateNaN(a, oa, b, ob);
  // Flipped only after the NaN exit, so a subtraction does not alter the sign of a NaN operand b.
  ob.negative = ob.negative != negateB;
  const unsigned denormal = denormalFlag(oa, ob);
  if (oa.kind == Kind::kInfinity || ob.kind == Kind::kInfinity) {
    // Signs are compared after the flip, so this catches (+inf) - (+inf) as well as (+inf) +
    // (-inf).
    if (oa.kind == Kind::kInfinity && ob.kind == Kind::kInfinity && oa.negative != ob.negative) {
      return invalidOperation();
    }
    return makeResult(packInfinity(oa.kind == Kind::kInfinity ? oa.negative : ob.negative),
                      denormal);
  }
  const Mode mode = currentMode();
  if (oa.kind == Kind::kZero && ob.kind == Kind::kZero) {
    // Zeros of like sign keep it; unlike ones give +0, or -0 when rounding down. Thus (-0) - (+0)
    // is -0 in every mode.
    const bool negative = oa.negative == ob.negative ? oa.negative : mode.rounding == kRoundDown;
    return makeResult(packZero(negative), 0);
  }
  Result r{};
  // addFinite needs non-zero operands, so a lone zero is handled here. The other operand still
  // goes through rounding, because the precision in force may be narrower than its 64 bits.
  if (oa.kind == Kind::kZero) {
    r = roundOperand(ob, mode);
  } else if (ob.kind == Kind::kZero) {
    r = roundOperand(oa, mode);
  } else {
    r = roundSum(addFinite(oa, ob), mode);
  }
  return withFlags(r, denormal);
}

Result multiplySigned(Extended a, Extended b) {
  const Operand oa = unpack(a);
  const Operand ob = unpack(b);
  if (oa.kind == Kind::kUnsupported || ob.kind == Kind::kUnsupported) return invalidOperation();
  if (isNaN(oa) || isNaN(ob)) return propagateNaN(a, oa, b, ob);
  const bool negative = oa.negative != ob.negative;
  const bool infinite = oa.kind == Kind::kInfinity || ob.kind == Kind::kInfinity;
  const bool zero = oa.kind == Kind::kZero || ob.kind == Kind::kZero;
  // Tested before the denormal flag is worked out and before either shortcut below, each of which
  // would otherwise claim infinity times zero.
  if (infinite && zero) return invalidOperation();
  const unsigned denormal = denormalFlag(oa, ob);
  if (infinite) return makeResult(packInfinity(negative), denormal);
  if (zero) return makeResult(packZero(negative), denormal);
  const Result r = roundExact(multiplyFinite(oa, ob), currentMode());
  return withFlags(r, denormal);
}

Result divideSigned(Extended a, Extended b) {
  const Operand oa = unpack(a);
  const Operand ob = unpack(b);
  if (oa.kind == Kind::kUnsupported || ob.kind == Kind::kUnsupported) return invalidOperation();
  if (isNaN(oa) || isNaN(ob)) return propagateNaN(a, oa, b, ob);
  const bool negative = oa.negative != ob.negative;
  // Settles inf/inf and 0/0, so the tests below may look at one operand at a time.
  if (oa.kind == ob.kind && (oa.kind == Kind::kInfinity || oa.kind == Kind::kZero)) {
    return invalidOperation();
  }
  if (ob.kind == Kind::kZero) {
    // A finite non-zero or infinite dividend: zero divide only for a finite one.
    return makeResult(packInfinity(negative), oa.kind == Kind::kFinite ? kFlagZeroDivide : 0u);
  }
  // Worked out only after the zero divisor has left, so a denormal divided by zero reports zero
  // divide alone.
  const unsigned denormal = denormalFlag(oa, ob);
  if (oa.kind == Kind::kInfinity) return makeResult(packInfinity(negative), denormal);
  if (ob.kind == Kind::kInfinity || oa.kind == Kind::kZero) {
    return makeResult(packZero(negative), denormal);
  }
  const Result r = roundExact(divideFinite(oa, ob), currentMode());
  return withFlags(r, denormal);
}

Result squareRootSigned(Extended x) {
  const Operand o = unpack(x);
  if (o.kind == Kind::kUnsupported) return invalidOperation();
  // The operand is passed twice to meet the two-operand rule with a single NaN.
  if (isNaN(o)) return propagateNaN(x, o, x, o);
  if (o.kind == Kind::kZero) return makeResult(x, 0);  // sqrt(-0) is -0
  // Must follow the NaN and zero exits, since a NaN or -0 may carry the sign too. It also takes
  // -infinity, and a negative denormal leaves here without the denormal flag.
  if (o.negative) return invalidOperation();
  const unsigned denormal = o.denormal ? kFlagDenormal : 0u;
  if (o.kind == Kind::kInfinity) return makeResult(x, 0);
  const Result r = roundExact(squareRootFinite(o), currentMode());
  return withFlags(r, denormal);
}

struct Conversion {
  std::int64_t value;
  unsigned flags;
};

// Also the correct result for -2^63, so only the invalid flag tells the two apart.
constexpr std::int64_t kIntegerIndefinite = INT64_MIN;

// Rounds by the mode the caller gives, not the one in the control word. A denormal operand raises
// inexact but no denormal flag.
Conversion convertToInteger(Extended x, unsigned rounding) {
  const Operand o = unpack(x);
  if (o.kind == Kind::kZero) return {0, 0};
  if (o.kind != Kind::kFinite) return {kIntegerIndefinite, kFlagInvalid};
  // |x| = m 2^-shift: the integer part and the fraction word below it.
  const std::int32_t shift = kBias + 63 - o.exponent;
  if (shift <= 0) {
    // |x| >= 2^63: only -2^63 itself fits.
    if (shift == 0 && o.negative && o.significand == kIntegerBit) return {INT64_MIN, 0};
    return {kIntegerIndefinite, kFlagInvalid};
  }
  std::uint64_t whole = 0;
  std::uint64_t fraction = 0;
  // For 2.5 the exponent is kBias + 1, so shift is 62: whole becomes 2 and fraction 2^63, exactly
  // one half. The cases of 64 and more stand apart because shifting a 64-bit word by 64 or more is
  // undefined.
  if (shift < 64) {
    whole = o.significand >> shift;
    fraction = o.significand << (64 - shift);
  } else if (shift == 64) {
    // Here |x| lies in [1/2, 1): the whole significand is the fraction, its top bit worth one
    // half.
    fraction = o.significand;
  } else {
    fraction = 1;  // below one half, not zero
  }
  // The integer's last bit is bit 0 of whole: rounded there like any result.
  whole = roundSignificand(o.negative, whole, fraction, 0, rounding).significand;
  // Checked after rounding, which can carry past the range: 2^63 - 1/2 has whole = 2^63 - 1 and
  // fraction one half, and rounding up gives 2^63, which fits only when negative.
  const std::uint64_t limit = o.negative ? kIntegerBit : kIntegerBit - 1;
  if (whole > limit) return {kIntegerIndefinite, kFlagInvalid};
  std::int64_t value = INT64_MIN;  // -2^63, the one magnitude int64 holds only negated
  if (whole != kIntegerBit) {
    const auto magnitude = static_cast<std::int64_t>(whole);
    value = o.negative ? -magnitude : magnitude;
  }
  // Judged by the bits dropped, not by whether rounding changed whole: 2.25 rounded to 2 is
  // inexact as well.
  return {value, fraction != 0 ? kFlagInexact : 0u};
}

enum class Order { kBelow, kEqual, kAbove, kUnordered };

// |a| against |b| as an ordered comparison does it: a NaN or an invalid
// encoding is unordered and an invalid operation; a denormal raises the
// denormal flag.
Order compareMagnitudes(const Operand& a, const Operand& b, unsigned& flags) {
  const auto unordered = [](const Operand& x) { return x.kind == Kind::kUnsupported || isNaN(x); };
  if (unordered(a) || unordered(b)) {
    flags = kFlagInvalid;
    return Order::kUnordered;
  }
  flags = denormalFlag(a, b);
  // Ranks zero below finite below infinity, so that exponents and significands are compared only
  // between two finite values.
  const auto rank = [](const Operand& x) {
    return x.kind == Kind::kZero ? 0 : x.kind == Kind::kFinite ? 1 : 2;
  };
  if (rank(a) != rank(b)) return rank(a) < rank(b) ? Order::kBelow : Order::kAbove;
  if (rank(a) != 1) return Order::kEqual;
  if (a.exponent == b.exponent && a.significand == b.significand) return Order::kEqual;
  return magnitudeAbove(a, b) ? Order::kAbove : Order::kBelow;
}

}  // namespace

// Kept out of line so that the return address is the place in the caller where the operation was
// asked for; a failure carries it. The other entry points do the same.
ANGLES_NOINLINE Extended add(Extended a, Extended b) {
  return deliver(addSigned(a, b, false), ANGLES_RETURN_ADDRESS());
}

ANGLES_NOINLINE Extended subtract(Extended a, Extended b) {
  return deliver(addSigned(a, b, true), ANGLES_RETURN_ADDRESS());
}

ANGLES_NOINLINE Extended multiply(Extended a, Extended b) {
  return deliver(multiplySigned(a, b), ANGLES_RETURN_ADDRESS());
}

ANGLES_NOINLINE Extended divide(Extended a, Extended b) {
  return deliver(divideSigned(a, b), ANGLES_RETURN_ADDRESS());
}

ANGLES_NOINLINE Extended squareRoot(Extended x) {
  return deliver(squareRootSigned(x), ANGLES_RETURN_ADDRESS());
}

// Takes the rounding field alone, as the precision field has no effect on this result.
ANGLES_NOINLINE Extended arcTangentOverOne(Extended y) {
  return deliver(arcTangent(y, roundingInForce()), ANGLES_RETURN_ADDRESS());
}

ANGLES_NOINLINE std::int64_t convert(Extended x, unsigned rounding) {
  const Conversion c = convertToInteger(x, rounding);
  // With invalid unmasked this throws, so the indefinite value is returned only when invalid is
  // masked.
  deliver(c.flags, ANGLES_RETURN_ADDRESS());
  return c.value;
}

// An unordered pair gives false here and in magnitudeBelow, so a false answer does not prove that
// |x| exceeds the bound.
ANGLES_NOINLINE bool magnitudeAtMost(Extended x, Extended bound) {
  unsigned flags = 0;
  const Order order = compareMagnitudes(unpack(x), unpack(bound), flags);
  deliver(flags, ANGLES_RETURN_ADDRESS());
  return order == Order::kBelow || order == Order::kEqual;
}

ANGLES_NOINLINE bool magnitudeBelow(Extended x, Extended bound) {
  unsigned flags = 0;
  const Order order = compareMagnitudes(unpack(x), unpack(bound), flags);
  deliver(flags, ANGLES_RETURN_ADDRESS());
  return order == Order::kBelow;
}

// Answers x < 0, not whether the sign bit is set: -0 gives false, -infinity true, and a NaN or
// invalid encoding false with the invalid flag.
ANGLES_NOINLINE bool isNegative(Extended x) {
  const Operand o = unpack(x);
  unsigned flags = 0;
  bool negative = false;
  if (o.kind == Kind::kUnsupported || isNaN(o)) {
    flags = kFlagInvalid;
  } else {
    flags = o.denormal ? kFlagDenormal : 0u;
    negative = o.negative && o.kind != Kind::kZero;
  }
  deliver(flags, ANGLES_RETURN_ADDRESS());
  return negative;
}

}  // namespace detail

}  // namespace angles::soft
