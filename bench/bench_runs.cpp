/*
 * Generates the move files the whole-process benchmarks feed to programs, and starts and times
 * those programs. A move source draws coordinates from its own seeded generator, and one
 * block-buffered writer turns them into lines, so equal seeds give equal files within a build.
 * Programs are started through a shared spawn helper: runOnce and bestOfThree end the bench on any
 * failure, while statusOf reports it to the caller. Core masks are set on the calling thread and
 * inherited by children, so pinning has to come before the runs it is meant to govern.
 */
#include "bench_runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>

extern char** environ;

namespace bench {

// Starts keep 104 away from both ends of -8388608..8388607, so an end point cannot leave that
// range: the largest start, 8388503, plus the largest step, 104, gives exactly 8388607. The
// standard fixes the sequence of mt19937_64 but not the algorithm of uniform_int_distribution, so
// another standard library may give other moves for the same seed.
Move InDomainMoves::next() {
  std::uniform_int_distribution<std::int32_t> start(-8388608 + 104, 8388607 - 104);
  std::uniform_int_distribution<std::int32_t> step(-104, 104);
  Move m{};
  // Three starts, then three steps, in this order: the files of a seed stay
  // the same from one version of the benchmarks to the next.
  for (std::size_t i = 0; i < 3; ++i) m[i] = start(random_);
  for (std::size_t i = 0; i < 3; ++i) m[i + 3] = m[i] + step(random_);
  return m;
}

// Both bounds are inclusive, so the difference of two coordinates can reach 4294967295 in size and
// has to be taken in 64 bits.
Move Int32Moves::next() {
  std::uniform_int_distribution<std::int32_t> any(std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max());
  Move m{};
  for (std::int32_t& c : m) c = any(random_);
  return m;
}

std::vector<std::string> words(const Move& move) {
  std::vector<std::string> w;
  for (const std::int32_t c : move) w.push_back(std::to_string(c));
  return w;
}

namespace {

// Writes `lines` lines, each written by `writeLine(at)` (which returns the
// end of what it wrote, at most `longestLine` bytes), to `path` in blocks
// of 64 KiB; exits on any failure.
template <typename WriteLine>
void writeLines(const std::string& path, long lines, std::size_t longestLine, WriteLine writeLine) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::vector<char> buffer(1 << 16);
  std::size_t used = 0;
  bool failed = false;
  for (long i = 0; i < lines; ++i) {
    // Flushes before a line that might not fit, since writeLine gets no bound to check. With 72
    // bytes as the longest line, the block goes out once more than 65464 bytes are used. A
    // longestLine set too small would let a line run past the buffer.
    if (buffer.size() - used < longestLine) {
      // The first failed write sticks: the short circuit skips later writes, and the error is
      // reported once, after the file is closed.
      failed = failed || std::fwrite(buffer.data(), 1, used, file) != used;
      used = 0;
    }
    used = static_cast<std::size_t>(writeLine(buffer.data() + used) - buffer.data());
  }
  // Writes the last partial block. With no lines this is a write of 0 bytes, which counts as
  // success and leaves an empty file.
  failed = failed || std::fwrite(buffer.data(), 1, used, file) != used;
  // fclose stands first so that it runs even after a failed write; it also flushes stdio's own
  // buffer, so an error may show up only here.
  failed = std::fclose(file) != 0 || failed;
  if (failed) {
    std::fprintf(stderr, "could not write %s\n", path.c_str());
    std::exit(1);
  }
}

}  // namespace

void writeMoves(const std::string& path, long lines, MoveSource& source) {
  // A line of six 32-bit numbers is at most 6 * 11 + 6 bytes.
  constexpr std::size_t kLongestLine = 6 * 11 + 6;
  writeLines(path, lines, kLongestLine, [&source](char* at) {
    const Move m = source.next();
    for (std::size_t f = 0; f < m.size(); ++f) {
      // The longest value, -2147483648, takes 11 characters, so 12 bytes suffice and the error
      // code need not be looked at.
      at = std::to_chars(at, at + 12, m[f]).ptr;
      *at++ = f + 1 < m.size() ? ' ' : '\n';
    }
    return at;
  });
}

namespace {

// `m` in base 2, 8, 10 or 16 after `zeros` leading zeros, at `out`; the end.
char* appendDigits(char* out, std::uint32_t m, unsigned base, bool upper, int zeros) {
  // Digits come out lowest first and are copied backwards: 300 in base 16 yields c, 2, 1 and is
  // written 12c. A 32-bit value in base 2 fills the array exactly, and the do loop gives zero its
  // one digit.
  char digits[32];
  int count = 0;
  do {
    digits[count++] = (upper ? "0123456789ABCDEF" : "0123456789abcdef")[m % base];
    m /= base;
  } while (m != 0);
  for (; zeros > 0; --zeros) *out++ = '0';
  while (count > 0) *out++ = digits[--count];
  return out;
}

}  // namespace

Move MixedMoves::nextMove() {
  constexpr std::int32_t kExtremes[] = {std::numeric_limits<std::int32_t>::min(),
                                        std::numeric_limits<std::int32_t>::min() + 1,
                                        -1,
                                        0,
                                        1,
                                        std::numeric_limits<std::int32_t>::max() - 1,
                                        std::numeric_limits<std::int32_t>::max()};
  std::uniform_int_distribution<std::int32_t> start(-(1 << 24), 1 << 24);
  std::uniform_int_distribution<std::int32_t> small(-104, 104);
  std::uniform_int_distribution<std::int32_t> wide(-(1 << 20), 1 << 20);
  std::uniform_int_distribution<std::size_t> extreme(0, std::size(kExtremes) - 1);
  std::uniform_int_distribution<std::int32_t> any(std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max());
  Move m{};
  // The kind follows the line count, not the generator, so the mix is exact over each run of eight
  // lines: 0 to 3 small steps, 4 and 5 wide ones, 6 extremes, 7 any values.
  const long kind = count_++ % 8;
  switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: {
      auto& step = kind < 4 ? small : wide;
      for (std::size_t i = 0; i < 3; ++i) m[i] = start(random_);
      // Cannot overflow: a start is within 2^24 of zero and a step within 2^20.
      for (std::size_t i = 0; i < 3; ++i) m[i + 3] = m[i] + step(random_);
      break;
    }
    case 6:
      for (std::int32_t& c : m) c = kExtremes[extreme(random_)];
      break;
    default:
      for (std::int32_t& c : m) c = any(random_);
      break;
  }
  return m;
}

char* MixedMoves::writeField(char* out, std::int32_t value) {
  constexpr unsigned kBases[] = {2, 8, 16, 16, 16, 16, 16};
  constexpr const char* kPrefixes[] = {"%", "&", "$", "x", "X", "0x", "0X"};
  const auto pattern = static_cast<std::uint32_t>(value);
  // Negates in unsigned arithmetic, because the lowest 32-bit value has no positive counterpart:
  // its pattern 0x80000000 gives the magnitude 2147483648.
  const std::uint32_t magnitude = value < 0 ? 0u - pattern : pattern;
  // One draw decides the whole field from separate bits: 0-3 the syntax, 8 the digit case, 9-11
  // whether zeros lead, 12-13 how many (1 to 4), 14 an optional plus sign. It comes before the
  // plain return so that both modes use up the same numbers.
  const std::uint64_t r = random_();
  const unsigned syntax = static_cast<unsigned>(r % 16);
  const bool upper = (r >> 8 & 1) != 0;
  // Leading zeros in one field of eight, never in binary (whose 32 digits
  // are the longest a field has).
  const int zeros = (r >> 9 & 7) == 0 ? static_cast<int>(r >> 12 & 3) + 1 : 0;
  if (plainly_) return std::to_chars(out, out + 11, value).ptr;
  if (syntax < 2) {  // decimal, a '+' on every other non-negative one
    if (value < 0) *out++ = '-';
    if (value >= 0 && syntax == 1) *out++ = '+';
    return appendDigits(out, magnitude, 10, false, zeros);
  }
  // The other bases: the 32-bit pattern, or a sign and the magnitude.
  const std::size_t kind = (syntax - 2) % std::size(kBases);
  const bool signedMagnitude = syntax >= 2 + std::size(kBases);
  if (signedMagnitude && (value < 0 || (r >> 14 & 1) != 0)) *out++ = value < 0 ? '-' : '+';
  for (const char* p = kPrefixes[kind]; *p != '\0'; ++p) *out++ = *p;
  return appendDigits(out, signedMagnitude ? magnitude : pattern, kBases[kind], upper,
                      kBases[kind] == 2 ? 0 : zeros);
}

char* MixedMoves::writeSeparator(char* out) {
  constexpr const char* kSeparators[] = {" ", "  ", "\t", ",", ", ", " ,", " , ", " \t "};
  // Drawn in plain mode too, where the result goes unused, to keep the generator in step.
  const char* const separator = kSeparators[random_() % std::size(kSeparators)];
  for (const char* p = plainly_ ? " " : separator; *p != '\0'; ++p) *out++ = *p;
  return out;
}

// The longest line stays below kLongestLine: six binary fields of 34 bytes (sign, prefix, 32
// digits), five separators of 3, a blank at each end and CR LF make 223 bytes. A longer prefix,
// separator or zero run has to be counted against that limit.
char* MixedMoves::writeLine(char* out) {
  const Move m = nextMove();
  // Plainly, the same numbers are drawn, so that the same moves follow.
  const std::uint64_t r = random_();
  if (!plainly_ && r % 5 == 0) *out++ = (r & 8) != 0 ? '\t' : ' ';
  for (std::size_t f = 0; f < m.size(); ++f) {
    if (f > 0) out = writeSeparator(out);
    out = writeField(out, m[f]);
  }
  if (!plainly_ && (r >> 4) % 5 == 0) *out++ = (r & 16) != 0 ? '\t' : ' ';
  if (!plainly_ && (r >> 8) % 3 == 0) *out++ = '\r';
  *out++ = '\n';
  return out;
}

void writeMixedMoves(const std::string& path, long lines, MixedMoves& source) {
  writeLines(path, lines, MixedMoves::kLongestLine,
             [&source](char* at) { return source.writeLine(at); });
}

namespace {

// Starts `words` with standard output to `output` (and standard error to
// /dev/null when `quiet`); the child, or -1.
pid_t spawn(std::vector<std::string>& words, const std::string& output, bool quiet) {
  std::vector<char*> argv;
  // The pointers refer into the caller's strings, which therefore have to be modifiable and stay
  // unchanged until the spawn call returns.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  // Returns an error number instead of setting errno, and looks the program up on PATH when its
  // name has no slash.
  const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? child : -1;
}

double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

}  // namespace

Run runOnce(std::vector<std::string> words, const std::string& output, bool quiet) {
  // The clock starts before the spawn, so process creation and exit are part of the wall time.
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = spawn(words, output, quiet);
  if (child < 0) {
    std::fprintf(stderr, "could not start %s\n", words[0].c_str());
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  // wait4 gives the resource usage of this one child, where getrusage would sum over all children
  // waited for. With several threads, the CPU time can exceed the wall time.
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s did not run cleanly\n", words[0].c_str());
    std::exit(1);
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {wall, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

Run bestOfThree(const std::vector<std::string>& words, bool quiet) {
  runOnce(words, "/dev/null", quiet);
  // Larger than a real run's time, so the first timed run replaces it. The CPU time kept belongs
  // to the run with the least wall time and need not be the least itself.
  Run best{1e30, 1e30};
  for (int i = 0; i < 3; ++i) {
    const Run r = runOnce(words, "/dev/null", quiet);
    if (r.seconds < best.seconds) best = r;
  }
  return best;
}

int statusOf(std::vector<std::string> words, const std::string& output) {
  const pid_t child = spawn(words, output, true);
  if (child < 0) return -1;
  int status = 0;
  // A child ended by a signal has no exit status and also gives -1.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::vector<int> allowedCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cores;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cores;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(static_cast<std::size_t>(c), &set)) cores.push_back(c);
  }
  return cores;
}

// Reads a number, an optional range end, then a comma or the end: 0,2,4-6 gives 0, 2, 4, 5, 6.
// Falling ranges, repeated cores and a trailing comma each give the empty list.
std::vector<int> parseCores(const std::string& list) {
  std::vector<int> cores;
  std::size_t at = 0;
  const auto number = [&](int& value) {
    const char* first = list.data() + at;
    const auto [ptr, error] = std::from_chars(first, list.data() + list.size(), value);
    // The upper bound keeps every core valid for CPU_SET and limits how far a range can expand;
    // from_chars itself reports overflow.
    if (error != std::errc() || ptr == first || value < 0 || value >= CPU_SETSIZE) return false;
    at = static_cast<std::size_t>(ptr - list.data());
    return true;
  };
  while (true) {
    int low = 0;
    if (!number(low)) return {};
    int high = low;
    if (at < list.size() && list[at] == '-') {
      ++at;
      if (!number(high) || high < low) return {};
    }
    for (int c = low; c <= high; ++c) {
      if (std::find(cores.begin(), cores.end(), c) != cores.end()) return {};
      cores.push_back(c);
    }
    if (at == list.size()) return cores;
    if (list[at] != ',') return {};
    ++at;
  }
}

// Only a list that rises by one throughout is shortened: 2 to 9 gives 2-9. Otherwise each core is
// written out, in the order held, and a single core is just its number.
std::string coreList(const std::vector<int>& cores) {
  bool contiguous = !cores.empty();
  for (std::size_t i = 1; i < cores.size(); ++i)
    contiguous = contiguous && cores[i] == cores[0] + static_cast<int>(i);
  if (contiguous && cores.size() > 1) {
    return std::to_string(cores.front()) + "-" + std::to_string(cores.back());
  }
  std::string text;
  for (const int c : cores) text += (text.empty() ? "" : ",") + std::to_string(c);
  return text;
}

Pinned::Pinned(const std::vector<int>& cores) {
  CPU_ZERO(&before_);
  // Saved before the new mask is set, since the destructor puts this one back; nested objects
  // therefore unwind in order.
  sched_getaffinity(0, sizeof before_, &before_);
  cpu_set_t set;
  CPU_ZERO(&set);
  for (const int c : cores) CPU_SET(static_cast<std::size_t>(c), &set);
  if (sched_setaffinity(0, sizeof set, &set) != 0) {
    std::perror(("sched_setaffinity to cores " + coreList(cores)).c_str());
    std::exit(1);
  }
}

Pinned::~Pinned() { sched_setaffinity(0, sizeof before_, &before_); }

int pinToOneCore() {
  const int core = sched_getcpu();
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(static_cast<std::size_t>(core), &set);
  sched_setaffinity(0, sizeof set, &set);
  return core;
}

const char* verdict(bool met) { return met ? "met" : "missed"; }

}  // namespace bench
