// The calling thread's hardware floating-point state, read and set for the
// package's tests: they check that no call of the package changes what the
// interpreter's thread had (the x87 control word and exception flags, which
// numpy.longdouble arithmetic runs under, and the SSE unit's MXCSR, which
// every double operation runs under). Only on x86 targets built with GCC or
// Clang; elsewhere kProbeAvailable is false and the probe module leaves the
// functions out.
#ifndef ANGLES_TESTS_PYTHON_PROBE_FLOATING_POINT_PROBE_H
#define ANGLES_TESTS_PYTHON_PROBE_FLOATING_POINT_PROBE_H

#include <cstdint>

namespace angles::probe {

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
inline constexpr bool kProbeAvailable = true;
#else
inline constexpr bool kProbeAvailable = false;
#endif

struct HardwareState {
  std::uint16_t x87Control;  // the whole control word
  std::uint16_t x87Flags;    // the six exception flags of the status word
  std::uint32_t mxcsr;       // the whole register: flags, masks, rounding, FTZ, DAZ
};

// Whether `state` masks every exception on both units. A state that unmasks
// one would trap in the interpreter's own arithmetic (or, for a flag already
// raised, at the next x87 instruction), so the setter refuses it.
bool masksEverything(const HardwareState& state);

HardwareState readHardwareState();

// Loads `state` into the calling thread's units; it must mask everything.
void loadHardwareState(const HardwareState& state);

}  // namespace angles::probe

#endif  // ANGLES_TESTS_PYTHON_PROBE_FLOATING_POINT_PROBE_H
