// The scope of double_arithmetic_scope.h: by the units' own instructions on
// x86 with GCC or Clang, through <cfenv> everywhere else.
#include "src/angles/double_arithmetic_scope.h"

#if ANGLES_DOUBLES_ON_X86 && defined(__i386__)
#include <cpuid.h>

#include "src/angles/unit/x87/extended_unit_x87.h"
#endif

namespace angles::detail {

#if ANGLES_DOUBLES_ON_X86

namespace {

// Round to nearest, every exception masked, no flag, denormals kept (neither
// flush to zero nor denormals are zero): the MXCSR as a program starts.
constexpr std::uint32_t kLibraryMxcsr = 0x1F80;

// Whether this processor has the MXCSR at all: every x86-64 one does; an
// i686 may predate SSE.
bool hasMxcsr() {
#if defined(__x86_64__)
  return true;
#else
  static const bool present = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (edx & bit_SSE) != 0;
  }();
  return present;
#endif
}

std::uint32_t readMxcsr() {
  std::uint32_t value;
  __asm__ __volatile__("stmxcsr %0" : "=m"(value));
  return value;
}

// LDMXCSR raises nothing, whatever flags and masks it loads: a flag whose
// exception the word unmasks traps only when an instruction raises it again.
void loadMxcsr(std::uint32_t value) {
  __asm__ __volatile__("ldmxcsr %0" : : "m"(value) : "memory");
}

#if defined(__i386__)
// The x87 as doubles are evaluated on it: the precision and rounding of the
// extended unit's kControlWord (64 bits, to nearest; each step is rounded
// to a double by its store), every exception masked.
constexpr std::uint16_t kLibraryX87Word = 0x037F;
#endif

}  // namespace

DoubleArithmeticScope::DoubleArithmeticScope() noexcept {
#if defined(__i386__)
  savedX87Control_ = x87::readControlWord();
  savedX87Status_ = x87::readStatusWord();
  x87::resetEnvironment(kLibraryX87Word);
#endif
  if (hasMxcsr()) {
    savedMxcsr_ = readMxcsr();
    loadMxcsr(kLibraryMxcsr);
  }
}

DoubleArithmeticScope::~DoubleArithmeticScope() {
  if (hasMxcsr()) loadMxcsr(savedMxcsr_);
#if defined(__i386__)
  x87::restoreEnvironment(savedX87Control_, savedX87Status_);
#endif
}

#else

// FE_DFL_ENV: the environment a program starts with, which is round to
// nearest with every exception masked on every C library this builds with.
// fesetenv gives back the saved environment whole, flags included.
DoubleArithmeticScope::DoubleArithmeticScope() noexcept {
  std::fegetenv(&saved_);
  std::fesetenv(FE_DFL_ENV);
}

DoubleArithmeticScope::~DoubleArithmeticScope() { std::fesetenv(&saved_); }

#endif

}  // namespace angles::detail
