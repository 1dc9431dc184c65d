// The software arctangent per evaluation path, beside the x87's FPATAN on the
// same arguments (x86 only). The arguments are the sizes arcSine hands over:
// x / sqrt(1 - x x) below 0.58 and sqrt(1/(x x) - 1) up to sqrt 3, plus the
// table-free regions below 2^-7 and from 2^8 up.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "src/angles/unit/soft/soft_arctangent.h"

namespace {

using angles::soft::Extended;
using angles::soft::detail::arcTangent;
using angles::soft::detail::arcTangentAccurate;

struct Argument {
  std::uint16_t signExponent;
  std::uint64_t significand;
};

constexpr Argument kNearQuarter = {0x3FFD, 0xC28F5C28F5C28F5Cu};  // 0.38
constexpr Argument kNearTwo = {0x4000, 0x9D1C2D8E2C1B3A57u};      // 2.45
constexpr Argument kSmall = {0x3FF5, 0xA3D70A3D70A3D70Au};        // 0.0025
constexpr Argument kLarge = {0x4010, 0xC350000000000000u};        // 100000
constexpr Argument kTiny = {0x3F00, 0x8000000000000001u};         // 2^-255

void BM_SoftArcTangent(benchmark::State& state, Argument y) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(y);
    benchmark::DoNotOptimize(arcTangent(Extended::fromBits(y.signExponent, y.significand), 0));
  }
}
BENCHMARK_CAPTURE(BM_SoftArcTangent, fast_table_0_38, kNearQuarter);
BENCHMARK_CAPTURE(BM_SoftArcTangent, fast_inverted_2_45, kNearTwo);
BENCHMARK_CAPTURE(BM_SoftArcTangent, fast_series_0_0025, kSmall);
BENCHMARK_CAPTURE(BM_SoftArcTangent, fast_reciprocal_1e5, kLarge);
BENCHMARK_CAPTURE(BM_SoftArcTangent, tiny_2_pow_minus_255, kTiny);

// What a failed rounding test costs: the accurate evaluation alone.
void BM_SoftArcTangentAccurate(benchmark::State& state, Argument y) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(y);
    benchmark::DoNotOptimize(
        arcTangentAccurate(Extended::fromBits(y.signExponent, y.significand), 0));
  }
}
BENCHMARK_CAPTURE(BM_SoftArcTangentAccurate, table_0_38, kNearQuarter);
BENCHMARK_CAPTURE(BM_SoftArcTangentAccurate, inverted_2_45, kNearTwo);

#if defined(__i386__) || defined(__x86_64__)
// The yardstick: FPATAN of y over 1 from and to memory.
void BM_X87Fpatan(benchmark::State& state, Argument y) {
  unsigned char in[10];
  std::memcpy(in, &y.significand, 8);
  std::memcpy(in + 8, &y.signExponent, 2);
  for (auto _ : state) {
    unsigned char out[10];
    __asm__ __volatile__("fldt %[in]\n\tfld1\n\tfpatan\n\tfstpt %[out]"
                         : [out] "=m"(out)
                         : [in] "m"(in)
                         : "st", "memory");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK_CAPTURE(BM_X87Fpatan, table_0_38, kNearQuarter);
BENCHMARK_CAPTURE(BM_X87Fpatan, inverted_2_45, kNearTwo);
#endif

}  // namespace

BENCHMARK_MAIN();
