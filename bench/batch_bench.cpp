// Many moves in one process against one process per move: times
// angles-batch on a file of random in-domain moves, and runs of angles on
// moves from the same source, in the same run, both pinned to one core;
// then the peak resident memory of angles-batch for the large file and for a
// file of 1,000 lines.
//
//   batch_bench <angles> <angles-batch> [lines] [single runs] [directory]
//       defaults: 10000000 lines, 2000 runs of angles, files under /tmp
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_runs.h"
#include "peak_memory.h"

using bench::Run;
using bench::runOnce;
using bench::verdict;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: batch_bench <angles> <angles-batch> [lines] [single runs] [directory]\n");
    return 2;
  }
  const std::string angles = argv[1];
  const std::string batch = argv[2];
  const long lines = argc > 3 ? std::atol(argv[3]) : 10000000;
  const int singles = argc > 4 ? std::atoi(argv[4]) : 2000;
  const std::string directory = argc > 5 ? argv[5] : "/tmp";
  const std::string large = directory + "/angles-batch-bench-" + std::to_string(getpid()) + ".txt";
  const std::string small = large + ".small";
  constexpr long kSmallLines = 1000;

  const int core = bench::pinToOneCore();
  bench::InDomainMoves largeMoves(1);
  bench::InDomainMoves smallMoves(2);
  bench::writeMoves(large, lines, largeMoves);
  bench::writeMoves(small, kSmallLines, smallMoves);

  // angles-batch: the best of three runs over the file (the first also
  // brings it into the page cache).
  Run best{1e30, 1e30};
  for (int i = 0; i < 3; ++i) {
    const Run r = runOnce({batch, large});
    if (r.seconds < best.seconds) best = r;
  }
  const double linesPerSecond = static_cast<double>(lines) / best.seconds;

  // One process per move, on moves of the same kind.
  bench::InDomainMoves moves(3);
  std::vector<std::vector<std::string>> words;
  for (int i = 0; i < singles; ++i) {
    std::vector<std::string> w = {angles};
    const std::vector<std::string> f = bench::words(moves.next());
    w.insert(w.end(), f.begin(), f.end());
    words.push_back(w);
  }
  runOnce(words[0]);  // warm
  const auto start = std::chrono::steady_clock::now();
  for (const std::vector<std::string>& w : words) runOnce(w);
  const double singleSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double movesPerSecond = singles / singleSeconds;
  const double speedup = linesPerSecond / movesPerSecond;

  long peakLarge = -1;
  long peakSmall = -1;
  for (int i = 0; i < 3; ++i) {
    peakLarge = std::max(peakLarge, peakKilobytes({batch, large}));
    peakSmall = std::max(peakSmall, peakKilobytes({batch, small}));
  }
  std::remove(large.c_str());
  std::remove(small.c_str());

  std::printf("pinned to core %d\n", core);
  std::printf("angles-batch: %ld lines in %.3f s (%.3f s of CPU): %.0f lines/s\n", lines,
              best.seconds, best.cpuSeconds, linesPerSecond);
  std::printf("angles:       %d runs in %.3f s: %.0f moves/s (%.0f us per run)\n", singles,
              singleSeconds, movesPerSecond, 1e6 / movesPerSecond);
  std::printf("lines/s:      %.0f (target at least 2000000: %s)\n", linesPerSecond,
              verdict(linesPerSecond >= 2e6));
  std::printf("speed-up:     %.0fx (target at least 1000x: %s)\n", speedup,
              verdict(speedup >= 1000));
  if (peakLarge > 0 && peakSmall > 0) {
    std::printf(
        "peak memory:  %ld KiB for %ld lines, %ld KiB for %ld (target within 1024 KiB: %s)\n",
        peakLarge, lines, peakSmall, kSmallLines, verdict(peakLarge - peakSmall <= 1024));
  } else {
    std::printf("peak memory:  not measured (no ptrace here)\n");
  }
  return 0;
}
