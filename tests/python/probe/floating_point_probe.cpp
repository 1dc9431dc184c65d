// The x87 and SSE state of the calling thread, by the instructions that
// store and load it.
#include "floating_point_probe.h"

namespace angles::probe {

namespace {

constexpr std::uint16_t kX87ExceptionBits = 0x3F;
constexpr std::uint32_t kMxcsrMaskBits = 0x1F80;

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))

// FNSTENV's 28-byte image (the protected-mode layout, which 64-bit mode
// uses too); only the control and status words are touched here.
struct X87Environment {
  std::uint32_t control;
  std::uint32_t status;
  std::uint32_t tags;
  std::uint32_t rest[4];
};
static_assert(sizeof(X87Environment) == 28, "the x87 environment image is 28 bytes");

X87Environment storeEnvironment() {
  X87Environment environment{};
  // FNSTENV masks every exception after storing; the FLDCW puts the stored
  // word back, so that reading changes nothing.
  __asm__ volatile("fnstenv %0\n\tfldcw %0" : "=m"(environment));
  return environment;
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

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))

HardwareState readHardwareState() {
  const X87Environment environment = storeEnvironment();
  return {static_cast<std::uint16_t>(environment.control & 0xFFFFu),
          static_cast<std::uint16_t>(environment.status & kX87ExceptionBits), storeMxcsr()};
}

void loadHardwareState(const HardwareState& state) {
  X87Environment environment = storeEnvironment();
  environment.control = (environment.control & 0xFFFF0000u) | state.x87Control;
  // With every exception masked, the flags stand alone: the summary and busy
  // bits (7 and 15) stay clear.
  environment.status = (environment.status & ~std::uint32_t{0x80BF}) | state.x87Flags;
  __asm__ volatile("fldenv %0" : : "m"(environment));
  std::uint32_t mxcsr = state.mxcsr;
  __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
}

#else

HardwareState readHardwareState() { return {0, 0, 0}; }

void loadHardwareState(const HardwareState&) {}

#endif

}  // namespace angles::probe
