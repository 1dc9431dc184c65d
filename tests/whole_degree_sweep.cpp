// Random wide planes through the integer decision of the whole degree and the
// 80-bit sequence, on many threads: how many, how many the sequence decided,
// and every mismatch (scripts/sweep-whole-degree.sh runs it; no test does).
//   whole_degree_sweep PLANES THREADS [SEED]
#include <atomic>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "angles/direction_angles.h"
#include "angles/floating_point_scope.h"
#include "src/angles/whole_degree.h"
#include "wide_planes.h"

// Workers claim blocks of planes from a shared counter, tally each block locally and add the
// tallies to shared totals, which are read once all have joined. The exit status is 0 without a
// mismatch, 1 with one and 2 when arguments are missing.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: whole_degree_sweep PLANES THREADS [SEED]\n");
    return 2;
  }
  const std::uint64_t planes = std::strtoull(argv[1], nullptr, 10);
  const unsigned threads = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
  std::atomic<std::uint64_t> done{0}, aside{0}, mismatches{0};
  std::mutex printing;
  std::vector<std::thread> workers;
  constexpr std::uint64_t kBlock = std::uint64_t{1} << 20;
  // Each fetch_add hands out a block number once, so no plane is tested twice. With 1500000
  // planes, block 0 takes 1048576, block 1 the remaining 451424, and block 2 starts past the end,
  // which stops the worker.
  std::atomic<std::uint64_t> nextBlock{0};
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      // Floating-point control belongs to a thread, and both decisions run under the caller's
      // word, so each worker opens its own scope.
      angles::FloatingPointScope scope;
      for (;;) {
        const std::uint64_t block = nextBlock.fetch_add(1);
        const std::uint64_t first = block * kBlock;
        if (first >= planes) break;
        const std::uint64_t count = planes - first < kBlock ? planes - first : kBlock;
        // One generator per block: the same planes for any number of threads.
        angles::sample::Generator g{(seed << 40) ^ (block * 0x9E3779B97F4A7C15u)};
        std::uint64_t myAside = 0, myMismatches = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
          const auto [side, z] = angles::sample::randomWidePlane(g);
          // The differences are at most 2^32 in magnitude, so the scaled ones stay within 2^40.
          const angles::sample::PlaneDecisions plane =
              angles::sample::decidePlane(256 * side, 256 * z);
          // A zero move has no degree to compare, yet it still counts in the planes reported,
          // since done grows by the whole block.
          if (plane.distance == 0) continue;
          const angles::sample::Decisions both = plane.both;
          if (!both.decided()) {
            ++myAside;
            continue;
          }
          if (both.mismatch()) {
            ++myMismatches;
            const std::lock_guard<std::mutex> lock(printing);
            std::printf("mismatch: side %" PRId64 " z %" PRId64
                        " (scaled by 256): fast %d, "
                        "sequence %d\n",
                        side, z, static_cast<int>(both.fast), static_cast<int>(both.sequence));
          }
        }
        aside += myAside;
        mismatches += myMismatches;
        done += count;
      }
    });
  }
  for (std::thread& w : workers) w.join();
  std::printf("planes %" PRIu64 ", to the sequence %" PRIu64 " (%.3g %%), mismatches %" PRIu64 "\n",
              done.load(), aside.load(),
              100.0 * static_cast<double>(aside.load()) / static_cast<double>(done.load()),
              mismatches.load());
  return mismatches.load() == 0 ? 0 : 1;
}
