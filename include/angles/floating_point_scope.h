// The floating-point environment the computation needs, for the calling
// thread and for as long as a scope lives.
//
// Every function of this library (computeAngles, directionAngle, the extended
// functions of extended_math.h) runs under the program's control word,
// kControlWord: 64-bit precision, round to nearest, invalid operation, zero
// divide and overflow unmasked. The word belongs to a thread, and nothing
// else sets it: on the x87 a new thread starts with its creator's word, on the
// software model with the unit's initial one (everything masked), so a thread
// that skipped this step computes under a word that is not the library's, and
// the two units would differ. The rule is:
//
//   the computation runs inside a FloatingPointScope, or in a program that
//   owns its thread and has called initFloatingPointControl() on it.
//
// A scope is the form for a library caller and for anything that shares its
// thread with other code: it leaves the thread's environment as it found it,
// where initFloatingPointControl() leaves the three exceptions unmasked for
// good.
//
//   {
//     angles::FloatingPointScope scope;
//     const angles::Angles a = angles::computeAngles(start, end);
//   }
//
// The environment is the extended unit's: on the x87 its control and status
// words; on the software model the model's own, which is kept per thread.
// Both units behave the same. The SSE unit's MXCSR, which `double`
// arithmetic on x86-64 obeys, is not the extended unit's, and the scope
// leaves it alone: the library's own double arithmetic (the explanation's
// double formula) sets it, and gives it back, where it runs.
#ifndef ANGLES_FLOATING_POINT_SCOPE_H
#define ANGLES_FLOATING_POINT_SCOPE_H

#include <cstdint>

namespace angles {

class FloatingPointScope {
 public:
  // Saves the thread's control word and status word (the exception flags
  // among it), clears the flags (so that unmasking cannot fire a stale one)
  // and loads kControlWord.
  FloatingPointScope() noexcept;

  // Loads the saved control word and gives back the saved status word, every
  // flag as it was: the flags raised inside the scope are dropped. A saved
  // flag whose exception the saved word unmasks comes back too: it is a
  // failure the caller's unit has already reported (the software model
  // throws as it raises one) or still owes (the x87 traps at the next
  // waiting instruction), and on the x87 it is owed again, at the caller's
  // next waiting instruction as without the scope.
  ~FloatingPointScope();

  FloatingPointScope(const FloatingPointScope&) = delete;
  FloatingPointScope& operator=(const FloatingPointScope&) = delete;
  FloatingPointScope(FloatingPointScope&&) = delete;
  FloatingPointScope& operator=(FloatingPointScope&&) = delete;

 private:
  std::uint16_t savedControl_;
  std::uint16_t savedStatus_;
};

}  // namespace angles

#endif  // ANGLES_FLOATING_POINT_SCOPE_H
