// angles-batch on large files, each figure beside its goal: one core and
// eight on random in-domain moves (and on a big file of them, some 2 GB,
// where start and end weigh least), one core on random 32-bit moves (both
// units), one core on the mixed file (every syntax; bench_runs.h) beside
// the same moves written plainly, the software unit's build on one core,
// the floor of a run (lines split and a fixed line written, no move
// computed) beside one core, the peak memory of eight jobs on a large file
// and a small one, and a numpy text pipeline on the same moves for
// comparison, with the share of lines on which its double-precision formula
// gives other digits.
//
//   bulk_bench [options] <angles-batch> [<software-unit angles-batch>]
//     --lines N         lines per file (default 10000000)
//     --numpy-lines N   lines for the numpy pipeline (default the smaller of
//                       --lines and 1000000: it runs some 40 times slower)
//     --cores LIST      the eight cores, e.g. 2-9 or 0,2,4-9 (default the
//                       first eight this process may run on); one-core runs
//                       take the first
//     --dir DIR         where the files go (default /tmp); removed at the end
//     --python PATH     the interpreter (default the first python3 on PATH,
//                       then /usr/bin/python3, that imports numpy)
//     --numpy-script P  the pipeline (default bench/numpy_pipeline.py here)
//     --floor PATH      bench/floor_lines, run beside --jobs 1 on the in-domain
//                       file: the same reads and writes with no move computed
//     --big-lines N     lines of the big in-domain file (default 40000000,
//                       about 2 GB), timed on its own: --jobs 1 on one core
//                       against --jobs 8 on eight
//
// Each time is the best wall time of three runs after one that brings the
// input into the page cache, output to /dev/null. A missed goal is reported,
// never a failure: the exit status is 0 unless a program did not run
// cleanly or the files could not be written.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_runs.h"
#include "peak_memory.h"

#ifndef ANGLES_NUMPY_PIPELINE
#define ANGLES_NUMPY_PIPELINE "numpy_pipeline.py"
#endif

namespace {

using bench::Run;
using bench::verdict;

constexpr long kSmallLines = 1000;
constexpr long kDefaultNumpyLines = 1000000;
// --explain writes some 1.4 kB a line: a million lines are enough to time.
constexpr long kExplainLines = 1000000;
constexpr std::size_t kEightCores = 8;

// Some 50 bytes a line: about 2 GB.
constexpr long kDefaultBigLines = 40000000;

struct Options {
  long lines = 10000000;
  long bigLines = kDefaultBigLines;
  long numpyLines = -1;
  std::string cores;
  std::string directory = "/tmp";
  std::string python;
  std::string script = ANGLES_NUMPY_PIPELINE;
  std::string floor;
  std::string batch;
  std::string software;
};

[[noreturn]] void usage(const std::string& problem) {
  if (!problem.empty()) std::fprintf(stderr, "bulk_bench: %s\n", problem.c_str());
  std::fprintf(stderr,
               "usage: bulk_bench [--lines N] [--numpy-lines N] [--cores LIST] [--dir DIR]\n"
               "                  [--python PATH] [--numpy-script PATH] [--floor PATH]\n"
               "                  [--big-lines N]\n"
               "                  <angles-batch> [<software-unit angles-batch>]\n");
  std::exit(2);
}

long count(const std::string& text, const std::string& option) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 1) usage(option + " needs a positive count");
  return value;
}

Options parse(int argc, char** argv) {
  Options o;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.rfind("--", 0) != 0) {
      positional.push_back(word);
      continue;
    }
    if (i + 1 >= argc) usage(word + " needs a value");
    const std::string value = argv[++i];
    if (word == "--lines") {
      o.lines = count(value, word);
    } else if (word == "--numpy-lines") {
      o.numpyLines = count(value, word);
    } else if (word == "--cores") {
      o.cores = value;
    } else if (word == "--dir") {
      o.directory = value;
    } else if (word == "--python") {
      o.python = value;
    } else if (word == "--numpy-script") {
      o.script = value;
    } else if (word == "--floor") {
      o.floor = value;
    } else if (word == "--big-lines") {
      o.bigLines = count(value, word);
    } else {
      usage("unknown option " + word);
    }
  }
  if (positional.empty() || positional.size() > 2) usage("");
  o.batch = positional[0];
  if (positional.size() == 2) o.software = positional[1];
  if (o.numpyLines < 0) o.numpyLines = std::min(o.lines, kDefaultNumpyLines);
  return o;
}

// The eight cores: those named, each one this process may run on, or the
// first eight it may run on (fewer where it has fewer).
std::vector<int> chooseCores(const std::string& list) {
  const std::vector<int> allowed = bench::allowedCores();
  if (allowed.empty()) {
    std::fprintf(stderr, "bulk_bench: cannot read this process's cores\n");
    std::exit(1);
  }
  if (list.empty()) {
    return {allowed.begin(),
            allowed.begin() + static_cast<long>(std::min(kEightCores, allowed.size()))};
  }
  const std::vector<int> named = bench::parseCores(list);
  if (named.empty()) usage("--cores: not a list of cores: " + list);
  for (const int c : named) {
    if (std::find(allowed.begin(), allowed.end(), c) == allowed.end()) {
      usage("--cores: core " + std::to_string(c) + " is not one this process may run on (" +
            bench::coreList(allowed) + ")");
    }
  }
  return named;
}

bool executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// The interpreter that runs the pipeline and its numpy's version, or an
// empty path and why there is none.
struct Python {
  std::string path;
  std::string version;
  std::string missing;
};

Python findPython(const std::string& chosen, const std::string& scratch) {
  std::vector<std::string> candidates;
  if (!chosen.empty()) {
    candidates.push_back(chosen);
  } else {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
      if (!dir.empty()) candidates.push_back(dir + "/python3");
    }
    candidates.push_back("/usr/bin/python3");
  }
  std::vector<std::string> found;
  for (const std::string& c : candidates) {
    if (!executable(c) || std::find(found.begin(), found.end(), c) != found.end()) continue;
    found.push_back(c);
    if (bench::statusOf({c, "-c", "import sys, numpy; sys.stdout.write(numpy.__version__)"},
                        scratch) == 0) {
      std::ifstream in(scratch);
      std::string version;
      std::getline(in, version);
      std::remove(scratch.c_str());
      return {c, version, ""};
    }
  }
  std::remove(scratch.c_str());
  if (found.empty()) return {"", "", chosen.empty() ? "no python3 found" : chosen + " not found"};
  std::string list;
  for (const std::string& f : found) list += (list.empty() ? "" : ", ") + f;
  return {"", "", "no numpy in " + list + " (Debian's python3-numpy provides it)"};
}

// Lines of `ours` and `theirs` (result lines) that differ, and on how many
// of those uX and uY differ. Exits if the two have different line counts.
struct Differences {
  long lines = 0;
  long differ = 0;
  long uX = 0;
  long uY = 0;
};

bool anglesOf(const std::string& line, long& uX, long& uY) {
  const std::size_t at = line.rfind(": uX=");
  return at != std::string::npos &&
         std::sscanf(line.c_str() + at, ": uX=%ld uY=%ld", &uX, &uY) == 2;
}

Differences compare(const std::string& ours, const std::string& theirs) {
  std::ifstream a(ours, std::ios::binary);
  std::ifstream b(theirs, std::ios::binary);
  Differences d;
  std::string x;
  std::string y;
  while (true) {
    const bool more = static_cast<bool>(std::getline(a, x));
    if (more != static_cast<bool>(std::getline(b, y))) {
      std::fprintf(stderr, "bulk_bench: %s and %s have different line counts\n", ours.c_str(),
                   theirs.c_str());
      std::exit(1);
    }
    if (!more) return d;
    ++d.lines;
    if (x == y) continue;
    ++d.differ;
    long ux = 0, uy = 0, vx = 0, vy = 0;
    if (!anglesOf(x, ux, uy) || !anglesOf(y, vx, vy)) {
      std::fprintf(stderr, "bulk_bench: not a result line: %s / %s\n", x.c_str(), y.c_str());
      std::exit(1);
    }
    d.uX += ux != vx;
    d.uY += uy != vy;
  }
}

double perSecond(long lines, const Run& r) { return static_cast<double>(lines) / r.seconds; }

void header() {
  std::printf("%-34s %10s %9s %9s %12s  %s\n", "measurement", "lines", "seconds", "CPU s",
              "lines/s", "goal");
}

void row(const char* name, long lines, const Run& r, const std::string& goal) {
  std::printf("%-34s %10ld %9.3f %9.3f %12.0f  %s\n", name, lines, r.seconds, r.cpuSeconds,
              perSecond(lines, r), goal.c_str());
}

std::string atLeast(double figure, double goal) {
  char text[96];
  std::snprintf(text, sizeof text, "at least %.0f: %s", goal, verdict(figure >= goal));
  return text;
}

std::string percent(long part, long whole) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f %%",
                100.0 * static_cast<double>(part) / static_cast<double>(std::max(whole, 1L)));
  return text;
}

// The big file on its own, written once and removed: one job on one core
// against eight on eight, and the file's size.
struct BigRuns {
  Run oneJob{};
  Run eightJobs{};
  long long bytes = 0;
};

BigRuns timeBigFile(const Options& o, const std::vector<int>& one, const std::vector<int>& eight,
                    const std::string& path) {
  BigRuns runs;
  {
    bench::InDomainMoves moves(1);
    bench::writeMoves(path, o.bigLines, moves);
  }
  std::ifstream sized(path, std::ios::binary | std::ios::ate);
  runs.bytes = static_cast<long long>(sized.tellg());
  {
    const bench::Pinned pinned(one);
    runs.oneJob = bench::bestOfThree({o.batch, "--jobs", "1", path});
  }
  {
    const bench::Pinned pinned(eight);
    runs.eightJobs = bench::bestOfThree({o.batch, "--jobs", std::to_string(kEightCores), path});
  }
  std::remove(path.c_str());
  return runs;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  const std::vector<int> eight = chooseCores(o.cores);
  const std::vector<int> one = {eight.front()};
  const std::string jobs8 = std::to_string(kEightCores);

  const std::string stem = o.directory + "/angles-bulk-bench-" + std::to_string(getpid());
  const std::string inDomain = stem + "-in-domain.txt";
  const std::string wide = stem + "-int32.txt";
  const std::string small = stem + "-small.txt";
  const std::string numpyInput = stem + "-numpy.txt";
  const std::string numpyReference = stem + "-numpy-reference.txt";
  const std::string numpyOutput = stem + "-numpy-output.txt";
  const std::string resultLines = stem + "-result-lines.txt";
  const std::string csvRows = stem + "-csv-rows.txt";
  const std::string explainInput = stem + "-explain.txt";
  const long explainLines = std::min(o.lines, kExplainLines);
  // The mixed file: every syntax, separator and size of move, and the same
  // moves written plainly, for what the reading of the syntaxes costs.
  const std::string mixed = stem + "-mixed.txt";
  const std::string mixedPlain = stem + "-mixed-plain.txt";

  const Python python = findPython(o.python, stem + "-python-version.txt");
  const bool numpy = !python.path.empty() && executable(o.script);
  const bool software = !o.software.empty() && executable(o.software);
  const bool haveFloor = !o.floor.empty() && executable(o.floor);

  {
    bench::InDomainMoves moves(1);
    bench::writeMoves(inDomain, o.lines, moves);
    bench::Int32Moves wideMoves(4);
    bench::writeMoves(wide, o.lines, wideMoves);
    // The first lines of the in-domain file: the same seed.
    bench::InDomainMoves explained(1);
    bench::writeMoves(explainInput, explainLines, explained);
    bench::InDomainMoves smallMoves(2);
    bench::writeMoves(small, kSmallLines, smallMoves);
    bench::MixedMoves mixedMoves(5);
    bench::writeMixedMoves(mixed, o.lines, mixedMoves);
    bench::MixedMoves samePlainly(5, true);
    bench::writeMixedMoves(mixedPlain, o.lines, samePlainly);
    if (numpy) {
      // The first lines of the in-domain file: the same seed.
      bench::InDomainMoves same(1);
      bench::writeMoves(numpyInput, o.numpyLines, same);
    }
  }

  // The conversion's own output, for --check to read back: the result lines
  // and the CSV rows of the in-domain moves.
  bench::runOnce({o.batch, "--jobs", "1", inDomain}, resultLines);
  bench::runOnce({o.batch, "--csv", "--jobs", "1", inDomain}, csvRows);

  Run oneJob{};
  Run eightJobs{};
  Run wideOneJob{};
  Run softwareOneJob{};
  Run softwareWideOneJob{};
  Run floorOneJob{};
  Run checkOneJob{};
  Run checkCsvOneJob{};
  Run checkEightJobs{};
  Run progressOneJob{};
  Run explainOneJob{};
  Run mixedOneJob{};
  Run mixedPlainOneJob{};
  {
    const bench::Pinned pinned(one);
    oneJob = bench::bestOfThree({o.batch, "--jobs", "1", inDomain});
    // Standard error holds the closing count, or the status line: not the
    // bench's own.
    checkOneJob = bench::bestOfThree({o.batch, "--check", "--jobs", "1", resultLines}, true);
    checkCsvOneJob = bench::bestOfThree({o.batch, "--check", "--jobs", "1", csvRows}, true);
    progressOneJob = bench::bestOfThree({o.batch, "--progress", "--jobs", "1", inDomain}, true);
    explainOneJob = bench::bestOfThree({o.batch, "--explain", "--jobs", "1", explainInput});
    wideOneJob = bench::bestOfThree({o.batch, "--jobs", "1", wide});
    if (software) {
      softwareOneJob = bench::bestOfThree({o.software, "--jobs", "1", inDomain});
      softwareWideOneJob = bench::bestOfThree({o.software, "--jobs", "1", wide});
    }
    if (haveFloor) floorOneJob = bench::bestOfThree({o.floor, inDomain});
    mixedOneJob = bench::bestOfThree({o.batch, "--jobs", "1", mixed});
    mixedPlainOneJob = bench::bestOfThree({o.batch, "--jobs", "1", mixedPlain});
  }
  long peakLarge = -1;
  long peakSmall = -1;
  {
    const bench::Pinned pinned(eight);
    eightJobs = bench::bestOfThree({o.batch, "--jobs", jobs8, inDomain});
    checkEightJobs = bench::bestOfThree({o.batch, "--check", "--jobs", jobs8, resultLines}, true);
    for (int i = 0; i < 3; ++i) {
      peakLarge = std::max(peakLarge, peakKilobytes({o.batch, "--jobs", jobs8, inDomain}));
      peakSmall = std::max(peakSmall, peakKilobytes({o.batch, "--jobs", jobs8, small}));
    }
  }
  Run numpyRun{};
  Differences differences;
  if (numpy) {
    const bench::Pinned pinned(one);
    numpyRun = bench::bestOfThree({python.path, o.script, numpyInput, "/dev/null"});
    bench::runOnce({o.batch, "--jobs", "1", numpyInput}, numpyReference);
    bench::runOnce({python.path, o.script, numpyInput, numpyOutput});
    differences = compare(numpyOutput, numpyReference);
    if (differences.lines != o.numpyLines) {
      std::fprintf(stderr, "bulk_bench: %ld result lines for %ld moves\n", differences.lines,
                   o.numpyLines);
      return 1;
    }
  }
  for (const std::string& f : {inDomain, wide, small, numpyInput, numpyReference, numpyOutput,
                               resultLines, csvRows, explainInput, mixed, mixedPlain}) {
    std::remove(f.c_str());
  }
  const BigRuns big = timeBigFile(o, one, eight, stem + "-big.txt");

  std::printf("angles-batch:  %s\n", o.batch.c_str());
  std::printf("software unit: %s\n", software ? o.software.c_str()
                                     : o.software.empty()
                                         ? "not given (build/bench-software/angles-batch)"
                                         : (o.software + " not found").c_str());
  std::printf("files:         %ld lines each under %s, written once\n", o.lines,
              o.directory.c_str());
  std::printf("big file:      %ld lines, %lld bytes, written once\n", o.bigLines, big.bytes);
  std::printf("cores:         one-core runs on core %d, eight-core runs on %s%s\n", one.front(),
              bench::coreList(eight).c_str(),
              eight.size() < kEightCores ? " (fewer than eight)" : "");
  std::printf(
      "each time:     best wall time of 3 runs after a warming run, output to /dev/null\n\n");

  header();
  const double oneRate = perSecond(o.lines, oneJob);
  const double eightRate = perSecond(o.lines, eightJobs);
  const double speedUp = eightRate / oneRate;
  row("in-domain, --jobs 1, 1 core", o.lines, oneJob, atLeast(oneRate, 8e6));
  row(("in-domain, --jobs " + jobs8 + ", " + std::to_string(eight.size()) + " cores").c_str(),
      o.lines, eightJobs, atLeast(eightRate, 30e6));
  char text[160];
  std::snprintf(text, sizeof text, "%-34s %10s %9s %9s %11.2fx  at least 6x --jobs 1: %s", "", "",
                "", "", speedUp, verdict(speedUp >= 6));
  std::printf("%s\n", text);
  {
    // The big file: start and end weigh least there.
    const std::string eightName =
        "big in-domain, --jobs " + jobs8 + ", " + std::to_string(eight.size()) + " cores";
    row("big in-domain, --jobs 1, 1 core", o.bigLines, big.oneJob, "none");
    row(eightName.c_str(), o.bigLines, big.eightJobs, "none");
    const double ratio = big.oneJob.seconds / big.eightJobs.seconds;
    std::snprintf(text, sizeof text, "%-34s %10s %9s %9s %11.2fx  at least 7x --jobs 1: %s", "", "",
                  "", "", ratio, verdict(ratio >= 7));
    std::printf("%s\n", text);
  }
  // A check reads the conversion's output back and computes every move
  // again: it is to be no slower per line than the conversion that wrote it.
  const auto asFast = [&](const Run& run, const Run& conversion) {
    const double ratio = perSecond(o.lines, run) / perSecond(o.lines, conversion);
    std::snprintf(text, sizeof text, "%.2fx the conversion (goal at least 1x): %s", ratio,
                  verdict(ratio >= 1));
    return std::string(text);
  };
  row("check, result lines, --jobs 1, 1 core", o.lines, checkOneJob, asFast(checkOneJob, oneJob));
  row("check, CSV rows, --jobs 1, 1 core", o.lines, checkCsvOneJob, asFast(checkCsvOneJob, oneJob));
  row(("check, result lines, --jobs " + jobs8 + ", " + std::to_string(eight.size()) + " cores")
          .c_str(),
      o.lines, checkEightJobs, asFast(checkEightJobs, eightJobs));
  // The status line is sampled once per chunk written: it is to cost
  // nothing that a best of three can see.
  {
    const double ratio = progressOneJob.seconds / oneJob.seconds;
    std::snprintf(text, sizeof text, "%.3fx the time without it (goal within 1.02x): %s", ratio,
                  verdict(ratio <= 1.02));
    row("--progress, in-domain, --jobs 1", o.lines, progressOneJob, text);
  }
  row("32-bit, --jobs 1, 1 core", o.lines, wideOneJob,
      atLeast(perSecond(o.lines, wideOneJob), 18e6));
  if (software) {
    row("software unit, 32-bit, 1 core", o.lines, softwareWideOneJob,
        atLeast(perSecond(o.lines, softwareWideOneJob), 18e6));
  }
  if (haveFloor) {
    std::snprintf(text, sizeof text, "none; --jobs 1 in-domain takes %.2fx its time",
                  oneJob.seconds / floorOneJob.seconds);
    row("floor, in-domain, 1 core", o.lines, floorOneJob, text);
  } else {
    std::printf("%-34s skipped: %s\n", "floor, in-domain, 1 core",
                o.floor.empty() ? "no --floor" : (o.floor + " not found").c_str());
  }
  row("--explain, in-domain, 1 core", explainLines, explainOneJob,
      atLeast(perSecond(explainLines, explainOneJob), 1e6));
  row("mixed file, --jobs 1, 1 core", o.lines, mixedOneJob,
      atLeast(perSecond(o.lines, mixedOneJob), 15e6));
  std::snprintf(text, sizeof text, "none; the mixed file takes %.2fx its time",
                mixedOneJob.seconds / mixedPlainOneJob.seconds);
  row("mixed file's moves plainly, 1 core", o.lines, mixedPlainOneJob, text);
  if (software) {
    row("software unit, in-domain, 1 core", o.lines, softwareOneJob,
        atLeast(perSecond(o.lines, softwareOneJob), 6e6));
  } else {
    std::printf("%-34s skipped: no software-unit angles-batch\n",
                "software unit, in-domain, 1 core");
  }
  if (numpy) {
    std::snprintf(text, sizeof text, "none, for comparison (--jobs 1 is %.0fx faster)",
                  oneRate / perSecond(o.numpyLines, numpyRun));
    row("numpy pipeline, in-domain, 1 core", o.numpyLines, numpyRun, text);
  } else {
    std::printf("%-34s skipped: %s\n", "numpy pipeline, in-domain, 1 core",
                python.path.empty() ? python.missing.c_str() : (o.script + " not found").c_str());
  }

  std::printf("\npeak memory, --jobs %s on %s: %ld KiB for %ld lines, %ld KiB for %ld lines,\n",
              jobs8.c_str(), bench::coreList(eight).c_str(), peakLarge, o.lines, peakSmall,
              kSmallLines);
  if (peakLarge > 0 && peakSmall > 0) {
    const long difference = peakLarge - peakSmall;
    std::printf("  difference %ld KiB (goal within 16384 KiB: %s)\n", difference,
                verdict(difference <= 16384 && difference >= -16384));
  } else {
    std::printf("  not measured (no ptrace here)\n");
  }

  if (numpy) {
    std::printf("\nnumpy pipeline: %s (numpy %s) running %s:\n", python.path.c_str(),
                python.version.c_str(), o.script.c_str());
    std::printf("  loadtxt (int64), the double formula on unscaled differences, savetxt;\n");
    std::printf("  the whole process timed\n");
    if (o.numpyLines < o.lines) {
      std::printf(
          "  on the first %ld lines of the in-domain file, not all %ld (--numpy-lines;\n"
          "  the default keeps the run short)\n",
          o.numpyLines, o.lines);
    }
    std::printf("  lines that differ from angles-batch: %ld of %ld (%s); uY differs on %ld (%s),\n",
                differences.differ, differences.lines,
                percent(differences.differ, differences.lines).c_str(), differences.uY,
                percent(differences.uY, differences.lines).c_str());
    std::printf("  uX on %ld (%s)\n", differences.uX,
                percent(differences.uX, differences.lines).c_str());
  }
  return 0;
}
