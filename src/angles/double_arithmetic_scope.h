// The environment the library's own `double` arithmetic runs in (the
// explanation's double formula): round to nearest, every exception masked,
// no flag raised, whatever the caller's; and the caller's, whole, again
// afterwards, flags included.
//
// That arithmetic obeys another environment than the extended unit's
// (floating_point_scope.h): on x86-64 the SSE unit's MXCSR; on i686 the
// x87's control word, which evaluates doubles there, and the MXCSR, which
// the C library's functions may use where the processor has SSE; on any
// other processor or compiler the one <cfenv> reaches. Without this scope
// the caller's rounding would change the formula's digit, its unmasked
// precision exception would trap, and the flags the formula raises would
// be left set.
//
// The arithmetic itself must not be moved across the scope's ends by the
// optimiser: every step of it is stored to a volatile object inside the
// scope, and the scope's ends are calls of functions defined elsewhere.
#ifndef ANGLES_DOUBLE_ARITHMETIC_SCOPE_H
#define ANGLES_DOUBLE_ARITHMETIC_SCOPE_H

#include <cstdint>

#include "src/angles/wide/compiler_support.h"

#if ANGLES_EXTENSIONS_GNU && (defined(__x86_64__) || defined(__i386__))
#define ANGLES_DOUBLES_ON_X86 1
#else
#define ANGLES_DOUBLES_ON_X86 0
#include <cfenv>
#endif

namespace angles::detail {

class DoubleArithmeticScope {
 public:
  DoubleArithmeticScope() noexcept;
  ~DoubleArithmeticScope();

  DoubleArithmeticScope(const DoubleArithmeticScope&) = delete;
  DoubleArithmeticScope& operator=(const DoubleArithmeticScope&) = delete;
  DoubleArithmeticScope(DoubleArithmeticScope&&) = delete;
  DoubleArithmeticScope& operator=(DoubleArithmeticScope&&) = delete;

 private:
#if ANGLES_DOUBLES_ON_X86
  std::uint32_t savedMxcsr_ = 0;  // unread and untouched without SSE
#if defined(__i386__)
  std::uint16_t savedX87Control_;
  std::uint16_t savedX87Status_;
#endif
#else
  std::fenv_t saved_;
#endif
};

}  // namespace angles::detail

#endif  // ANGLES_DOUBLE_ARITHMETIC_SCOPE_H
