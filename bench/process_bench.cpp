// Whole-process cost: runs `angles 0 0 0 3 4 0` and a minimal static C
// program that writes the same line, in interleaved batches, and prints the
// ratio of their median batch wall times and of their peak resident memory.
// A run of angles is one process start plus microseconds of work, so this is
// the cost a script sees.
//
//   process_bench <angles> <minimal_line> [batches] [runs per batch]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "peak_memory.h"

extern char** environ;

namespace {

struct Batch {
  double seconds = 0;
};

// One batch of sequential runs, output to /dev/null.
Batch runBatch(const std::string& program, int runs) {
  std::vector<std::string> words = {program, "0", "0", "0", "3", "4", "0"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

  Batch batch;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) {
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      std::perror("posix_spawn");
      std::exit(1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "%s did not run cleanly\n", program.c_str());
      std::exit(1);
    }
  }
  batch.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  return batch;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: process_bench <angles> <minimal_line> [batches] [runs]\n");
    return 2;
  }
  const std::string angles = argv[1];
  const std::string minimal = argv[2];
  const int batches = argc > 3 ? std::atoi(argv[3]) : 21;
  const int runs = argc > 4 ? std::atoi(argv[4]) : 200;

  std::vector<double> anglesTimes, minimalTimes;
  long anglesPeak = 0, minimalPeak = 0;
  for (int i = 0; i < 5; ++i) {
    anglesPeak = std::max(anglesPeak, peakKilobytes({angles, "0", "0", "0", "3", "4", "0"}));
    minimalPeak = std::max(minimalPeak, peakKilobytes({minimal, "0", "0", "0", "3", "4", "0"}));
  }
  runBatch(angles, runs / 10 + 1);  // warm the page cache for both
  runBatch(minimal, runs / 10 + 1);
  for (int b = 0; b < batches; ++b) {
    // alternate which goes first, so that drift hits both alike
    const bool anglesFirst = b % 2 == 0;
    const Batch first = runBatch(anglesFirst ? angles : minimal, runs);
    const Batch second = runBatch(anglesFirst ? minimal : angles, runs);
    const Batch& a = anglesFirst ? first : second;
    const Batch& m = anglesFirst ? second : first;
    anglesTimes.push_back(a.seconds);
    minimalTimes.push_back(m.seconds);
  }
  const double anglesRun = median(anglesTimes) / runs;
  const double minimalRun = median(minimalTimes) / runs;
  const double timeRatio = anglesRun / minimalRun;
  const double memoryRatio = static_cast<double>(anglesPeak) / static_cast<double>(minimalPeak);
  std::printf("batches: %d x %d runs each, interleaved\n", batches, runs);
  std::printf("angles:       %8.1f us per run, peak %ld KiB\n", anglesRun * 1e6, anglesPeak);
  std::printf("minimal C:    %8.1f us per run, peak %ld KiB\n", minimalRun * 1e6, minimalPeak);
  std::printf("time ratio:   %.3f (target at most 1.10: %s)\n", timeRatio,
              timeRatio <= 1.10 ? "met" : "missed");
  if (anglesPeak > 0 && minimalPeak > 0) {
    std::printf("memory ratio: %.3f (target at most 1.25: %s)\n", memoryRatio,
                memoryRatio <= 1.25 ? "met" : "missed");
  } else {
    std::printf("memory ratio: not measured (no ptrace here)\n");
  }
  return 0;
}
