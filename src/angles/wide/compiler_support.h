// Everything the library and the programs need that C++17 does not provide,
// in one place: keeping a function out of line, forcing a small one inline,
// the address a function will return to, counting zero bits, and the
// compiler's 128-bit integer. GCC and Clang get their extensions, MSVC its
// own where it has one, and every other compiler the standard C++ fallback
// of each. A build with ANGLES_PORTABLE set takes every fallback whatever
// the compiler, so that a GCC build shows what a compiler without these
// extensions gets.
//
// The fallbacks change no digit: out-of-line and inline are hints to the
// optimiser, the zero counts are exact loops, and the 128-bit integer is only
// a faster way to the same product. The return address is the one thing
// without a standard equivalent: where a compiler has none it is 0, so a
// report of a numeric failure then reads "occurred at $00000000" (and the
// address lines below it likewise), while the class, the message and the exit
// status stay as they are.
#ifndef ANGLES_COMPILER_SUPPORT_H
#define ANGLES_COMPILER_SUPPORT_H

#include <cstdint>

#if defined(ANGLES_PORTABLE) && ANGLES_PORTABLE
#define ANGLES_EXTENSIONS_NONE 1
#define ANGLES_EXTENSIONS_GNU 0
#define ANGLES_EXTENSIONS_MSVC 0
#elif defined(__GNUC__) || defined(__clang__)
#define ANGLES_EXTENSIONS_NONE 0
#define ANGLES_EXTENSIONS_GNU 1
#define ANGLES_EXTENSIONS_MSVC 0
#elif defined(_MSC_VER)
#define ANGLES_EXTENSIONS_NONE 0
#define ANGLES_EXTENSIONS_GNU 0
#define ANGLES_EXTENSIONS_MSVC 1
#else
#define ANGLES_EXTENSIONS_NONE 1
#define ANGLES_EXTENSIONS_GNU 0
#define ANGLES_EXTENSIONS_MSVC 0
#endif

#if ANGLES_EXTENSIONS_MSVC
#include <intrin.h>  // _ReturnAddress
#endif

// ANGLES_NOINLINE: kept out of line, so that a function's return address is a
// point in its caller, and so that a rarely taken slow path does not swell
// the fast one around it.
// ANGLES_ALWAYS_INLINE: replaces `inline` on a small function that an inner
// loop needs inlined.
#if ANGLES_EXTENSIONS_GNU
#define ANGLES_NOINLINE __attribute__((noinline))
#define ANGLES_ALWAYS_INLINE __attribute__((always_inline)) inline
#elif ANGLES_EXTENSIONS_MSVC
#define ANGLES_NOINLINE __declspec(noinline)
#define ANGLES_ALWAYS_INLINE __forceinline
#else
#define ANGLES_NOINLINE
#define ANGLES_ALWAYS_INLINE inline
#endif

// ANGLES_RETURN_ADDRESS(): the code address the current function returns to,
// as a std::uintptr_t; 0 where the compiler cannot tell. A macro, because it
// must be expanded in the function whose caller it names (an ANGLES_NOINLINE
// one, or the address may lie further out).
//
// WebAssembly has no return address a program can read: emscripten's builtin
// walks the JavaScript stack trace instead, and aborts unless the module
// carries a table of code offsets for it. Such a build takes the fallback.
#if ANGLES_EXTENSIONS_GNU && !defined(__EMSCRIPTEN__)
#define ANGLES_HAVE_RETURN_ADDRESS 1
#define ANGLES_RETURN_ADDRESS() \
  (reinterpret_cast<std::uintptr_t>(__builtin_extract_return_addr(__builtin_return_address(0))))
#elif ANGLES_EXTENSIONS_MSVC
#define ANGLES_HAVE_RETURN_ADDRESS 1
#define ANGLES_RETURN_ADDRESS() (reinterpret_cast<std::uintptr_t>(_ReturnAddress()))
#else
#define ANGLES_HAVE_RETURN_ADDRESS 0
#define ANGLES_RETURN_ADDRESS() (std::uintptr_t{0})
#endif

// ANGLES_HAVE_INT128: whether angles::compiler::NativeUInt128 exists.
#if ANGLES_EXTENSIONS_GNU && defined(__SIZEOF_INT128__)
#define ANGLES_HAVE_INT128 1
#else
#define ANGLES_HAVE_INT128 0
#endif

// ANGLES_HAVE_NATIVE_WIDE_PRODUCT: whether the 128-bit type's full 64x64
// product is worth taking. WebAssembly multiplies 64x64->64 only: its
// compilers make every 128-bit product a call of a runtime routine
// (__multi3), which the 32-bit limbs, inline, beat (the wide plane lengths'
// squares and the whole-degree comparisons are most of a wide move there).
#if ANGLES_HAVE_INT128 && !defined(__wasm__)
#define ANGLES_HAVE_NATIVE_WIDE_PRODUCT 1
#else
#define ANGLES_HAVE_NATIVE_WIDE_PRODUCT 0
#endif

namespace angles::compiler {

// Whether ANGLES_RETURN_ADDRESS() names a real address in this build.
inline constexpr bool kHasReturnAddress = ANGLES_HAVE_RETURN_ADDRESS != 0;

#if ANGLES_HAVE_INT128
__extension__ typedef unsigned __int128 NativeUInt128;
#endif

// The fallbacks, exact for every word (64 for zero). Each halves the width
// still in question: six steps instead of up to 64.
constexpr int leadingZerosPortable(std::uint64_t x) {
  if (x == 0) return 64;
  int count = 0;
  for (unsigned width = 32; width != 0; width /= 2) {
    if ((x >> (64 - width)) == 0) {
      count += static_cast<int>(width);
      x <<= width;
    }
  }
  return count;
}

constexpr int trailingZerosPortable(std::uint64_t x) {
  if (x == 0) return 64;
  int count = 0;
  for (unsigned width = 32; width != 0; width /= 2) {
    if ((x & ((std::uint64_t{1} << width) - 1)) == 0) {
      count += static_cast<int>(width);
      x >>= width;
    }
  }
  return count;
}

// Leading and trailing zero bits of a NON-ZERO word (the builtins leave zero
// undefined). MSVC's bit-scan intrinsics are not constexpr, so it takes the
// fallback, which the compilers turn into a few shifts.
constexpr int leadingZeros(std::uint64_t x) {
#if ANGLES_EXTENSIONS_GNU
  return __builtin_clzll(x);
#else
  return leadingZerosPortable(x);
#endif
}

constexpr int trailingZeros(std::uint64_t x) {
#if ANGLES_EXTENSIONS_GNU
  return __builtin_ctzll(x);
#else
  return trailingZerosPortable(x);
#endif
}

}  // namespace angles::compiler

#endif  // ANGLES_COMPILER_SUPPORT_H
