// Many moves in one process against one process per move: times
// angles-batch on a file of random in-domain moves, and runs of angles on
// moves from the same source, in the same run, both pinned to one core;
// then the peak resident memory of angles-batch for the large file and for a
// file of 1,000 lines.
//
//   batch_bench <angles> <angles-batch> [lines] [single runs] [directory]
//       defaults: 10000000 lines, 2000 runs of angles, files under /tmp
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "peak_memory.h"

extern char** environ;

namespace {

// Random moves whose differences keep both planes in the small domain
// (|d| <= 104 gives d^2 + d^2 <= 21632), from start points anywhere in
// -8388608..8388607.
class Moves {
 public:
  explicit Moves(std::uint64_t seed) : random_(seed) {}
  std::vector<std::string> next() {
    std::uniform_int_distribution<std::int32_t> start(-8388608 + 104, 8388607 - 104);
    std::uniform_int_distribution<std::int32_t> step(-104, 104);
    const std::int32_t s[3] = {start(random_), start(random_), start(random_)};
    std::vector<std::string> fields;
    for (const std::int32_t c : s) fields.push_back(std::to_string(c));
    for (const std::int32_t c : s) fields.push_back(std::to_string(c + step(random_)));
    return fields;
  }

 private:
  std::mt19937_64 random_;
};

void writeMoves(const std::string& path, long lines, std::uint64_t seed) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::perror(path.c_str());
    std::exit(1);
  }
  Moves moves(seed);
  for (long i = 0; i < lines; ++i) {
    const std::vector<std::string> f = moves.next();
    std::fprintf(file, "%s %s %s %s %s %s\n", f[0].c_str(), f[1].c_str(), f[2].c_str(),
                 f[3].c_str(), f[4].c_str(), f[5].c_str());
  }
  std::fclose(file);
}

struct Run {
  double seconds;     // wall
  double cpuSeconds;  // user + system, from wait4
};

// One run of `words`, standard output to /dev/null.
Run runOnce(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::perror("posix_spawn");
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s did not run cleanly\n", words[0].c_str());
    std::exit(1);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  const auto cpu = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return {seconds, cpu(usage.ru_utime) + cpu(usage.ru_stime)};
}

// This process and its children on the one core it is running on now.
int pinToOneCore() {
  const int core = sched_getcpu();
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(static_cast<std::size_t>(core), &set);
  sched_setaffinity(0, sizeof set, &set);
  return core;
}

const char* verdict(bool met) { return met ? "met" : "missed"; }

}  // namespace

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

  const int core = pinToOneCore();
  writeMoves(large, lines, 1);
  writeMoves(small, kSmallLines, 2);

  // angles-batch: the best of three runs over the file (the first also
  // brings it into the page cache).
  Run best{1e30, 1e30};
  for (int i = 0; i < 3; ++i) {
    const Run r = runOnce({batch, large});
    if (r.seconds < best.seconds) best = r;
  }
  const double linesPerSecond = static_cast<double>(lines) / best.seconds;

  // One process per move, on moves of the same kind.
  Moves moves(3);
  std::vector<std::vector<std::string>> words;
  for (int i = 0; i < singles; ++i) {
    std::vector<std::string> w = {angles};
    const std::vector<std::string> f = moves.next();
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
