// The pieces of angles/compiler_support.h that the computation depends on:
// the zero counts (both the compiler's and the portable fallbacks, whichever
// this build uses) against a bit-at-a-time count, and the return address,
// which is a real and distinct point per call site or 0 throughout.
#include "src/angles/wide/compiler_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace angles::compiler {
namespace {

// The obviously correct counts: one bit at a time.
int leadingZerosByBits(std::uint64_t x) {
  int count = 0;
  for (int bit = 63; bit >= 0 && ((x >> bit) & 1u) == 0; --bit) ++count;
  return count;
}

int trailingZerosByBits(std::uint64_t x) {
  int count = 0;
  for (int bit = 0; bit < 64 && ((x >> bit) & 1u) == 0; ++bit) ++count;
  return count;
}

// Every single bit, every run of ones from either end, words with both end
// bits set, and random words thinned to a few bits.
std::vector<std::uint64_t> words() {
  std::vector<std::uint64_t> w;
  for (int k = 0; k < 64; ++k) {
    const std::uint64_t bit = std::uint64_t{1} << k;
    w.push_back(bit);
    w.push_back(bit | (bit - 1));         // ones from bit k down
    w.push_back(~std::uint64_t{0} << k);  // ones from bit k up
    w.push_back(bit | 1u);                // lowest bit and bit k
    w.push_back(bit | (std::uint64_t{1} << 63));
  }
  std::mt19937_64 random(12);
  for (int i = 0; i < 4096; ++i) {
    std::uint64_t x = random();
    for (int thin = i % 4; thin > 0; --thin) x &= random();
    if (x != 0) w.push_back(x);
  }
  return w;
}

TEST(CompilerSupport, ZeroCountsMatchACountByBits) {
  for (const std::uint64_t x : words()) {
    SCOPED_TRACE(x);
    EXPECT_EQ(leadingZeros(x), leadingZerosByBits(x));
    EXPECT_EQ(trailingZeros(x), trailingZerosByBits(x));
    EXPECT_EQ(leadingZerosPortable(x), leadingZerosByBits(x));
    EXPECT_EQ(trailingZerosPortable(x), trailingZerosByBits(x));
  }
  // The fallbacks are defined for zero too; the builtins are not.
  EXPECT_EQ(leadingZerosPortable(0), 64);
  EXPECT_EQ(trailingZerosPortable(0), 64);
}

// The model normalises constants with these at compile time.
static_assert(leadingZeros(1) == 63 && leadingZeros(~std::uint64_t{0}) == 0, "constexpr");
static_assert(trailingZeros(std::uint64_t{1} << 63) == 63 && trailingZeros(1) == 0, "constexpr");
static_assert(leadingZerosPortable(0x00F0000000000000u) == 8, "constexpr");
static_assert(trailingZerosPortable(0x00F0000000000000u) == 52, "constexpr");

ANGLES_NOINLINE std::uintptr_t returnAddress() { return ANGLES_RETURN_ADDRESS(); }

// Called through a volatile pointer, so that neither call can be merged with
// the other or inlined.
std::uintptr_t (*volatile gReturnAddress)() = returnAddress;

TEST(CompilerSupport, ReturnAddressNamesEachCallSiteOrIsZero) {
  const std::uintptr_t first = gReturnAddress();
  const std::uintptr_t second = gReturnAddress();
  if (kHasReturnAddress) {
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
  } else {
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 0u);
  }
}

}  // namespace
}  // namespace angles::compiler
