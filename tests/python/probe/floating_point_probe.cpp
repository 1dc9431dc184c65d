// The x87 and SSE state of the calling thread, by the instructions that
// store and load it.
#include "floating_point_probe.h"

namespace angles::probe {

namespace {

constexpr std::uint16_t kX87ExceptionBits = 0x3F;
constexpr std::uint32_t kMxcsrMaskBits = 0x1F80;

#if ANGLES_FLOATING_POINT_PROBE

// FNSTENV's 28-byte image (the protected-mode layout, which 64-bit mode
// uses too); only the control and status words are touched here.
struct X87Environment {
  std::uint32_t control;
  std::uint32_t status;
  std::uint32_t tags;
  std::uint32_t rest[4];
};
static_assert(sizeof(X87Environment) == 28, "the x87 environment image is 28 bytes");

std::uint16_t storeControlWord() {
  std::uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

std::uint32_t storeMxcsr() {
  std::uint32_t mxcsr = 0;
  __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
  return mxcsr;
}

#endif

}  // namespace

bool masksEverything(const HardwareState& state) {
  return (state.x87Control & kX87ExceptionBits) == kX87ExceptionBits &&
         (state.mxcsr & kMxcsrMaskBits) == kMxcsrMaskBits;
}

#if ANGLES_FLOATING_POINT_PROBE

std::uint16_t readX87StatusWord() {
  std::uint16_t status = 0;
  __asm__ volatile("fnstsw %0" : "=m"(status));
  return status;
}

HardwareState readHardwareState() {
  return {storeControlWord(), static_cast<std::uint16_t>(readX87StatusWord() & kX87ExceptionBits),
          storeMxcsr()};
}

void loadHardwareState(const HardwareState& state) {
  X87Environment environment{};
  // FNCLEX: nothing pending from before; FNSTENV also masks every exception
  // until the FLDENV loads the new word.
  __asm__ volatile("fnclex\n\tfnstenv %0" : "=m"(environment));
  environment.control = (environment.control & 0xFFFF0000u) | state.x87Control;
  // The flags alone: FLDENV sets the summary and busy bits (7 and 15) itself
  // where an unmasked exception's flag is raised.
  environment.status = (environment.status & ~std::uint32_t{kX87ExceptionBits}) | state.x87Flags;
  __asm__ volatile("fldenv %0" : : "m"(environment));
  std::uint32_t mxcsr = state.mxcsr;
  __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
}

#else

HardwareState readHardwareState() { return {0, 0, 0}; }

std::uint16_t readX87StatusWord() { return 0; }

void loadHardwareState(const HardwareState&) {}

#endif

}  // namespace angles::probe
