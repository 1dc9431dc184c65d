// The calling thread's hardware floating-point state, read and set for the
// tests: they check that no call of the package or of the library changes
// what the caller's thread had (the x87 control word and status word, which
// numpy.longdouble arithmetic runs under, and the SSE unit's MXCSR, which
// every double operation runs under). Only on x86 targets built with GCC or
// Clang; elsewhere kProbeAvailable is false and the probe module leaves the
// functions out.
#ifndef ANGLES_TESTS_PYTHON_PROBE_FLOATING_POINT_PROBE_H
#define ANGLES_TESTS_PYTHON_PROBE_FLOATING_POINT_PROBE_H

#include <cstdint>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define ANGLES_FLOATING_POINT_PROBE 1
#else
#define ANGLES_FLOATING_POINT_PROBE 0
#endif
namespace angles::probe {

inline constexpr bool kProbeAvailable = ANGLES_FLOATING_POINT_PROBE != 0;

struct HardwareState {
  std::uint16_t x87Control;  // the whole control word
  std::uint16_t x87Flags;    // the six exception flags of the status word
  std::uint32_t mxcsr;       // the whole register: flags, masks, rounding, FTZ, DAZ
};

// Whether `state` masks every exception on both units. A state that unmasks
// one would trap in the interpreter's own arithmetic (or, for a flag already
// raised, at the next x87 instruction), so the module's plain setter
// refuses it.
bool masksEverything(const HardwareState& state);

// By the instructions that do not wait, so that a flag pending under an
// unmasked exception is read, not trapped.
HardwareState readHardwareState();

// The x87's whole status word: the flags, the stack fault, the summary and
// busy bits, the condition codes and the stack top.
std::uint16_t readX87StatusWord();

// Loads `state` into the calling thread's units, any state: the x87's
// pending flags are cleared first, and its new ones loaded by FLDENV, which
// does not wait, so that a flag raised with its exception unmasked is
// pending after it (the next waiting x87 instruction traps), not trapped.
void loadHardwareState(const HardwareState& state);

}  // namespace angles::probe

#endif  // ANGLES_TESTS_PYTHON_PROBE_FLOATING_POINT_PROBE_H
