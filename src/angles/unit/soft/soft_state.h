// The software model's state, as each thread's x87 holds it: the control
// word (the precision and rounding fields that shape a rounded result, and
// the exception masks) and the six exception flags of the status word. Every
// other header of the model reads the state through this one.
#ifndef ANGLES_SOFT_STATE_H
#define ANGLES_SOFT_STATE_H

#include <cstdint>

namespace angles::soft {

// x87 status-word flag bits, as the unit reports them.
inline constexpr unsigned kFlagInvalid = 0x01, kFlagDenormal = 0x02, kFlagZeroDivide = 0x04,
                          kFlagOverflow = 0x08, kFlagUnderflow = 0x10, kFlagInexact = 0x20;

namespace detail {

// Every exception flag, status bits 0..5 (and the masks, control bits 0..5).
inline constexpr unsigned kFlagBits =
    kFlagInvalid | kFlagDenormal | kFlagZeroDivide | kFlagOverflow | kFlagUnderflow | kFlagInexact;

// The bits the control word holds: the masks, the precision field (bits 8
// and 9), the rounding field (10 and 11) and the infinity bit (12); and the
// two fields among them that shape a rounded result.
inline constexpr std::uint16_t kControlFields = 0x1F3F;
inline constexpr std::uint16_t kResultFields = 0x0F00;

// The rounding-control field of the control word.
enum Rounding : unsigned {
  kRoundNearestEven = 0,
  kRoundDown = 1,
  kRoundUp = 2,
  kRoundTowardZero = 3,
};

// The two fields of the control word that shape a rounded result.
struct Mode {
  int droppedBits;  // 64 minus the precision: 40 (24 bits), 11 (53 bits) or 0
  unsigned rounding;
};

constexpr unsigned roundingOf(std::uint16_t controlWord) { return (controlWord >> 10) & 3u; }

// Precision field: 00 is 24 bits, 10 is 53, 11 and the reserved 01 are 64 (on
// the hardware the reserved setting rounds like 64 bits).
constexpr Mode modeOf(std::uint16_t controlWord) {
  const unsigned precision = (controlWord >> 8) & 3u;
  return {precision == 0 ? 40 : precision == 2 ? 11 : 0, roundingOf(controlWord)};
}

// The program's mode, which the inline fast paths serve.
inline constexpr Mode kNearest64{0, kRoundNearestEven};

struct Environment {
  std::uint16_t control;  // kControlFields only
  std::uint16_t status;   // the exception flags, bits 0..5
};

// The state after FNINIT: everything masked, 64 bits, round to nearest.
inline Environment& environment() {
  static thread_local Environment state{0x033F, 0};
  return state;
}

// Raises `flags` (kFlag*) in the status word, where they stay until a reset.
inline void raiseFlags(unsigned flags) {
  Environment& state = environment();
  state.status = static_cast<std::uint16_t>(state.status | flags);
}

// The rounding field in force: the one field that FLDPI, FPATAN and FISTP
// obey (the precision field applies to the five arithmetic operations only).
inline unsigned roundingInForce() { return roundingOf(environment().control); }

}  // namespace detail

}  // namespace angles::soft

#endif  // ANGLES_SOFT_STATE_H
