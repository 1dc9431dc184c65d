// The peak resident memory of a program's own image.
#ifndef ANGLES_BENCH_PEAK_MEMORY_H
#define ANGLES_BENCH_PEAK_MEMORY_H

#include <string>
#include <vector>

// Runs `words` (the program, then its arguments) with standard output to
// /dev/null and returns its VmHWM in KiB, read while the process is held at
// its exit; -1 where that cannot be done (no ptrace). The rusage of a
// spawned child would not do: it also counts the spawning process's memory,
// which the child shares until it execs.
long peakKilobytes(std::vector<std::string> words);

#endif  // ANGLES_BENCH_PEAK_MEMORY_H
