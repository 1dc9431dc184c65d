// What the whole-process benchmarks share: files of random moves, a timed
// run of a program with its wall and CPU time, and pinning to cores.
#ifndef ANGLES_BENCH_BENCH_RUNS_H
#define ANGLES_BENCH_BENCH_RUNS_H

#include <sched.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace bench {

using Move = std::array<std::int32_t, 6>;  // x1 y1 z1 x2 y2 z2

// A source of random moves, the same sequence for the same seed.
class MoveSource {
 public:
  virtual ~MoveSource() = default;
  virtual Move next() = 0;
};

// Moves whose differences keep both planes in the small domain
// (|d| <= 104 gives d^2 + d^2 <= 21632), from start points anywhere in
// -8388608..8388607.
class InDomainMoves : public MoveSource {
 public:
  explicit InDomainMoves(std::uint64_t seed) : random_(seed) {}
  Move next() override;

 private:
  std::mt19937_64 random_;
};

// Moves whose six coordinates are each uniform over the whole 32-bit range.
class Int32Moves : public MoveSource {
 public:
  explicit Int32Moves(std::uint64_t seed) : random_(seed) {}
  Move next() override;

 private:
  std::mt19937_64 random_;
};

// Lines of moves of every size, each coordinate in any syntax a field may
// take: decimal with or without a sign, hexadecimal after each prefix
// ($ x X 0x 0X, digits in either case, its 32-bit pattern or a signed
// magnitude), % binary and & octal the same ways, now and then with leading
// zeros; fields apart by blanks, tabs or a comma with or without blanks
// around it, blanks before or after some lines, some lines ended by CR LF.
// Every line is a move: steps within +-104 (the small domain), steps within
// +-2^20, moves between 32-bit extremes, any 32-bit coordinates. Of eight moves in turn, four
// small, two within
// +-2^20, one between 32-bit extremes (0, +-1, the ends of the range and
// next to them) and one of any 32-bit coordinates. `plainly` writes the
// same moves (the same seed) as writeMoves does: decimal, one space apart.
class MixedMoves {
 public:
  // The longest line written, with its end.
  static constexpr std::size_t kLongestLine = 256;

  explicit MixedMoves(std::uint64_t seed, bool plainly = false)
      : random_(seed), plainly_(plainly) {}
  // The next line at `out` (room for kLongestLine bytes); returns its end.
  char* writeLine(char* out);

 private:
  Move nextMove();
  char* writeField(char* out, std::int32_t value);
  char* writeSeparator(char* out);

  std::mt19937_64 random_;
  bool plainly_;
  long count_ = 0;
};

// `lines` lines of `source`. Exits on a failure to write.
void writeMixedMoves(const std::string& path, long lines, MixedMoves& source);

// The six coordinates as decimal words, as a command line takes them.
std::vector<std::string> words(const Move& move);

// `lines` moves from `source`, one a line: decimal, one space between the
// fields, LF. Exits on a failure to write.
void writeMoves(const std::string& path, long lines, MoveSource& source);

struct Run {
  double seconds;     // wall
  double cpuSeconds;  // user + system, from wait4
};

// One run of `words` (the program, then its arguments) with standard output
// to `output` (and standard error to /dev/null when `quiet`); exits unless
// the program ran and exited with status 0.
Run runOnce(std::vector<std::string> words, const std::string& output = "/dev/null",
            bool quiet = false);

// Runs `words` once to bring its input into the page cache, then three
// times; the run with the least wall time.
Run bestOfThree(const std::vector<std::string>& words, bool quiet = false);

// Runs `words` with standard output to `output` and standard error to
// /dev/null; its exit status, or -1 if it could not be started or did not
// exit normally. Never exits.
int statusOf(std::vector<std::string> words, const std::string& output = "/dev/null");

// The cores this process may run on now, in increasing order.
std::vector<int> allowedCores();

// "2-9" or "0,2,4-6": the cores named, in the order given; empty for a
// malformed list.
std::vector<int> parseCores(const std::string& list);

// "2-9" for 2..9, "0,2,4-6" otherwise.
std::string coreList(const std::vector<int>& cores);

// This process (and so every child it starts) on `cores` while the object
// lives; the mask before it is restored at the end. Exits if the system
// refuses the mask.
class Pinned {
 public:
  explicit Pinned(const std::vector<int>& cores);
  ~Pinned();
  Pinned(const Pinned&) = delete;
  Pinned& operator=(const Pinned&) = delete;

 private:
  cpu_set_t before_;
};

// This process and its children on the one core it is running on now, for
// good; that core.
int pinToOneCore();

const char* verdict(bool met);

}  // namespace bench

#endif  // ANGLES_BENCH_BENCH_RUNS_H
