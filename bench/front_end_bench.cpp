// The per-line front end of angles-batch, in memory: the field splitter with
// its six coordinate parses, the result line (and the CSV row), and both
// together, over lines of random in-domain moves as batch_bench writes them
// ("x1 y1 z1 x2 y2 z2", decimal, one space), 2^16 of them cycled. The front
// end's budget is the split, the six parses and the formatting together.
// A mixed set (other bases, commas, rejected lines) is timed for information.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "angles/app/csv_row.h"
#include "angles/app/move_line.h"
#include "angles/app/result_line.h"

namespace {

using namespace angles;
using namespace angles::app;

constexpr std::size_t kLines = std::size_t{1} << 16;

// The lines back to back in one buffer, each a view into it, the way the
// stream reader hands them over.
struct LineSet {
  std::string bytes;
  std::vector<std::string_view> lines;
  std::vector<Angles> angles;  // plausible angles to format with each line
};

struct Move {
  std::int32_t c[6];
};

// As batch_bench makes them: start points anywhere in -8388608..8388607 and
// steps of -104..104 per axis.
Move randomMove(std::mt19937_64& random) {
  std::uniform_int_distribution<std::int32_t> start(-8388608 + 104, 8388607 - 104);
  std::uniform_int_distribution<std::int32_t> step(-104, 104);
  Move m{};
  for (int i = 0; i < 3; ++i) m.c[i] = start(random);
  for (int i = 0; i < 3; ++i) m.c[3 + i] = m.c[i] + step(random);
  return m;
}

LineSet finish(const std::vector<std::string>& texts, std::mt19937_64& random) {
  LineSet set;
  std::vector<std::size_t> starts;
  for (const std::string& t : texts) {
    starts.push_back(set.bytes.size());
    set.bytes += t;
    set.bytes += '\n';
  }
  std::uniform_int_distribution<std::int32_t> angle(0, 360);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    set.lines.emplace_back(set.bytes.data() + starts[i], texts[i].size());
    set.angles.push_back({angle(random), angle(random)});
  }
  return set;
}

const LineSet& inDomainLines() {
  static const LineSet set = [] {
    std::mt19937_64 random(1);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < kLines; ++i) {
      const Move m = randomMove(random);
      std::string t;
      for (int k = 0; k < 6; ++k) {
        if (k > 0) t += ' ';
        t += std::to_string(m.c[k]);
      }
      texts.push_back(t);
    }
    return finish(texts, random);
  }();
  return set;
}

// Every coordinate uniform over the 32-bit integers: fields of up to eleven
// bytes, most of them ten or eleven.
const LineSet& wideLines() {
  static const LineSet set = [] {
    std::mt19937_64 random(3);
    std::uniform_int_distribution<std::int32_t> any(std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max());
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < kLines; ++i) {
      std::string t;
      for (int k = 0; k < 6; ++k) {
        if (k > 0) t += ' ';
        t += std::to_string(any(random));
      }
      texts.push_back(t);
    }
    return finish(texts, random);
  }();
  return set;
}

// Mostly decimal moves, with one field in five in another base or form,
// one line in eight with commas, and one in twenty rejected.
const LineSet& mixedLines() {
  static const LineSet set = [] {
    std::mt19937_64 random(2);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<std::string> texts;
    const auto field = [&](std::int32_t v) {
      const auto magnitude = static_cast<std::uint32_t>(v < 0 ? -static_cast<std::int64_t>(v) : v);
      const std::string sign = v < 0 ? "-" : "";
      char buffer[40];
      switch (percent(random) / 5) {
        case 0:
          std::snprintf(buffer, sizeof buffer, "$%X", magnitude);
          return sign + buffer;
        case 1:
          std::snprintf(buffer, sizeof buffer, "0x%x", magnitude);
          return sign + buffer;
        case 2:
          std::snprintf(buffer, sizeof buffer, "&%o", magnitude);
          return sign + buffer;
        case 3: {
          std::string binary;
          for (std::uint32_t b = magnitude; b != 0; b >>= 1) binary.insert(0, 1, "01"[b & 1]);
          return sign + "%" + (binary.empty() ? "0" : binary);
        }
        default:
          return std::to_string(v);
      }
    };
    for (std::size_t i = 0; i < kLines; ++i) {
      const Move m = randomMove(random);
      const bool commas = percent(random) < 12;
      std::string t;
      for (int k = 0; k < 6; ++k) {
        if (k > 0) t += commas ? ", " : " ";
        t += field(m.c[k]);
      }
      switch (percent(random)) {
        case 0:
          t += " 7";  // seven fields
          break;
        case 1:
          t[t.size() / 2] = '\x7F';
          break;
        case 2:
          t += ".5";
          break;
        case 3:
          t += "99999999999";
          break;
        case 4:
          t = "   ";
          break;
        default:
          break;
      }
      texts.push_back(t);
    }
    return finish(texts, random);
  }();
  return set;
}

// What the stream does with a formatted line: copies it into its block.
struct Block {
  char bytes[64 * 1024];
  std::size_t size = 0;
  void append(const char* b, std::size_t n) {
    if (n > sizeof bytes - size) size = 0;
    std::memcpy(bytes + size, b, n);
    size += n;
  }
};

void BM_ReadMoveLine(benchmark::State& state) {
  const LineSet& set = inDomainLines();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(readMoveLine(set.lines[i]));
    i = (i + 1) & (kLines - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadMoveLine);

// The quicker entry point: the points alone.
void BM_ReadMove(benchmark::State& state) {
  const LineSet& set = inDomainLines();
  std::size_t i = 0;
  for (auto _ : state) {
    Point a{}, b{};
    benchmark::DoNotOptimize(readMove(set.lines[i], a, b));
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    i = (i + 1) & (kLines - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadMove);

void BM_ReadMoveWide(benchmark::State& state) {
  const LineSet& set = wideLines();
  std::size_t i = 0;
  for (auto _ : state) {
    Point a{}, b{};
    benchmark::DoNotOptimize(readMove(set.lines[i], a, b));
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    i = (i + 1) & (kLines - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadMoveWide);

// The points of each line, read once beforehand.
std::vector<MoveLine> readAll(const LineSet& set) {
  std::vector<MoveLine> read;
  for (const std::string_view line : set.lines) read.push_back(readMoveLine(line));
  return read;
}

void BM_FormatResultLine(benchmark::State& state) {
  const LineSet& set = inDomainLines();
  const std::vector<MoveLine> read = readAll(set);
  std::size_t i = 0;
  for (auto _ : state) {
    const MoveLine& m = read[i];
    benchmark::DoNotOptimize(
        formatResultLine(m.startPoint, m.endPoint, set.angles[i].uX, set.angles[i].uY));
    i = (i + 1) & (kLines - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatResultLine);

void BM_FormatCsvRow(benchmark::State& state) {
  const LineSet& set = inDomainLines();
  const std::vector<MoveLine> read = readAll(set);
  std::size_t i = 0;
  for (auto _ : state) {
    const MoveLine& m = read[i];
    benchmark::DoNotOptimize(formatCsvRow(m.startPoint, m.endPoint, set.angles[i]));
    i = (i + 1) & (kLines - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatCsvRow);

// Straight into a caller's buffer.
template <typename Append>
void appendEach(benchmark::State& state, Append append) {
  const LineSet& set = inDomainLines();
  const std::vector<MoveLine> read = readAll(set);
  char out[128];
  std::size_t i = 0;
  for (auto _ : state) {
    const MoveLine& m = read[i];
    benchmark::DoNotOptimize(append(m, set.angles[i], out));
    benchmark::ClobberMemory();
    i = (i + 1) & (kLines - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_AppendResultLine(benchmark::State& state) {
  appendEach(state, [](const MoveLine& m, Angles a, char* out) {
    return appendResultLine(m.startPoint, m.endPoint, a.uX, a.uY, out);
  });
}
BENCHMARK(BM_AppendResultLine);

void BM_AppendCsvRow(benchmark::State& state) {
  appendEach(state, [](const MoveLine& m, Angles a, char* out) {
    return appendCsvRow(m.startPoint, m.endPoint, a, out);
  });
}
BENCHMARK(BM_AppendCsvRow);

// The front end as the stream calls it today: read the line, format the
// result, copy it into the output block.
void frontEnd(benchmark::State& state, const LineSet& set) {
  static Block block;
  std::size_t i = 0;
  for (auto _ : state) {
    const MoveLine m = readMoveLine(set.lines[i]);
    if (m.kind == LineKind::move) {
      const ResultLine r =
          formatResultLine(m.startPoint, m.endPoint, set.angles[i].uX, set.angles[i].uY);
      block.append(r.bytes, r.size);
    } else {
      block.append("\r\n", 2);
    }
    benchmark::ClobberMemory();
    i = (i + 1) & (kLines - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FrontEnd(benchmark::State& state) { frontEnd(state, inDomainLines()); }
BENCHMARK(BM_FrontEnd);

void BM_FrontEndMixed(benchmark::State& state) { frontEnd(state, mixedLines()); }
BENCHMARK(BM_FrontEndMixed);

// The quicker entry points together: the points, then the line written
// straight into the block.
void frontEndAppend(benchmark::State& state, const LineSet& set) {
  static Block block;
  std::size_t i = 0;
  for (auto _ : state) {
    if (block.size > sizeof block.bytes - kResultLineRoom) block.size = 0;
    char* out = block.bytes + block.size;
    Point a{}, b{};
    if (readMove(set.lines[i], a, b)) {
      out = appendResultLine(a, b, set.angles[i].uX, set.angles[i].uY, out);
    } else {
      std::memcpy(out, "\r\n", 2);
      out += 2;
    }
    block.size = static_cast<std::size_t>(out - block.bytes);
    benchmark::ClobberMemory();
    i = (i + 1) & (kLines - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FrontEndAppend(benchmark::State& state) { frontEndAppend(state, inDomainLines()); }
BENCHMARK(BM_FrontEndAppend);

void BM_FrontEndAppendMixed(benchmark::State& state) { frontEndAppend(state, mixedLines()); }
BENCHMARK(BM_FrontEndAppendMixed);

void BM_FrontEndAppendWide(benchmark::State& state) { frontEndAppend(state, wideLines()); }
BENCHMARK(BM_FrontEndAppendWide);

// As angles-batch does it: the points and where the fields lie, then the
// fields copied where they are written as formatDecimal writes them, and
// the line formatted from the points where not.
template <bool kCsv>
void frontEndText(benchmark::State& state, const LineSet& set) {
  static Block block;
  std::size_t i = 0;
  for (auto _ : state) {
    if (block.size > sizeof block.bytes - kResultLineRoom) block.size = 0;
    char* out = block.bytes + block.size;
    Point a{}, b{};
    MoveText text;
    const Angles angles = set.angles[i];
    if (!readMoveText(set.lines[i], a, b, text)) {
      std::memcpy(out, "\r\n", 2);
      out += 2;
    } else if (kCsv) {
      out = text.bytes != nullptr ? appendCsvRowText(text, angles, out)
                                  : appendCsvRow(a, b, angles, out);
    } else {
      out = text.bytes != nullptr ? appendResultLineText(text, angles.uX, angles.uY, out)
                                  : appendResultLine(a, b, angles.uX, angles.uY, out);
    }
    block.size = static_cast<std::size_t>(out - block.bytes);
    benchmark::ClobberMemory();
    i = (i + 1) & (kLines - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FrontEndText(benchmark::State& state) { frontEndText<false>(state, inDomainLines()); }
BENCHMARK(BM_FrontEndText);

void BM_FrontEndTextWide(benchmark::State& state) { frontEndText<false>(state, wideLines()); }
BENCHMARK(BM_FrontEndTextWide);

void BM_FrontEndTextMixed(benchmark::State& state) { frontEndText<false>(state, mixedLines()); }
BENCHMARK(BM_FrontEndTextMixed);

void BM_FrontEndTextCsv(benchmark::State& state) { frontEndText<true>(state, inDomainLines()); }
BENCHMARK(BM_FrontEndTextCsv);

void BM_FrontEndTextCsvWide(benchmark::State& state) { frontEndText<true>(state, wideLines()); }
BENCHMARK(BM_FrontEndTextCsvWide);

}  // namespace

BENCHMARK_MAIN();
