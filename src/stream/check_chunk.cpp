// One chunk of `angles-batch --check` input: lines that carry angles already
// (result lines, perhaps after a log prefix, and CSV rows), their moves
// through the engine again, and a report line for each line whose angles
// are not the engine's.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "angles/app/csv_row.h"
#include "angles/app/result_line.h"
#include "angles/stream/batch_chunk.h"
#include "angles/stream/batch_stream.h"
#include "check_lines.h"
#include "check_report.h"
#include "chunk_lines.h"
#include "src/angles/wide/compiler_support.h"
#include "src/app/decimal_text.h"

namespace angles::stream {

using namespace angles::app;

namespace {

// As in the conversion: a group's moves go through the engine in one call.
constexpr std::size_t kGroupLines = 256;

constexpr std::string_view kArrow = "] => [";

// Reads the text of a number exactly as formatDecimal writes it: '-' only
// before a value below 0, no leading zero but in "0", 32 bits. Any other
// spelling is not a number the programs write, so the line is not theirs.
// The literals between the numbers have constant sizes, so that comparing
// them is a load or two, not a call.
class DecimalReader {
 public:
  DecimalReader(const char* at, const char* end) : at_(at), end_(end) {}

  ANGLES_ALWAYS_INLINE bool number(std::int32_t& value) {
    const char* at = at_;
    const bool negative = at != end_ && *at == '-';
    if (negative) ++at;
    if (end_ - at >= 8 && shortNumber(at, negative, value)) return true;
    return longNumber(at, negative, value);
  }

  // A number of one to seven digits, all eight bytes from `at` in the
  // line, in one word: byte k XOR '0' is 0..9 exactly for a digit, and
  // adding 6 sets the high half of that byte for 10..15 (a carry out of a
  // byte at or past the first non-digit only reaches later bytes). False,
  // with nothing read, for eight digits or more, which longNumber reads.
  ANGLES_ALWAYS_INLINE bool shortNumber(const char* at, bool negative, std::int32_t& value) {
    const std::uint64_t bytes = decimal::loadWord(at) ^ (decimal::kOnes * '0');
    const std::uint64_t high = decimal::kOnes * 0xF0u;
    const std::uint64_t others = (bytes | (bytes + decimal::kOnes * 6u)) & high;
    if (others == 0) return false;
    const int digits = compiler::trailingZeros(others) / 8;
    if (digits == 0 || (digits > 1 && (bytes & 0xFFu) == 0)) return false;
    const std::uint64_t kept = bytes & ((std::uint64_t{1} << (8 * digits)) - 1);
    const std::uint32_t magnitude = decimal::valueOf(kept << (8 * (8 - digits)));
    if (negative && magnitude == 0) return false;
    value = static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
    at_ = at + digits;
    return true;
  }

  ANGLES_NOINLINE bool longNumber(const char* at, bool negative, std::int32_t& value) {
    const char* const first = at;
    // At most ten digits are gathered: 64 bits hold them, and the range is
    // tested once at the end.
    const char* const last = end_ - at > 10 ? at + 10 : end_;
    std::uint64_t magnitude = 0;
    while (at != last) {
      const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*at) - '0');
      if (digit > 9) break;
      magnitude = magnitude * 10 + digit;
      ++at;
    }
    const auto digits = at - first;
    if (digits == 0 || (digits > 1 && *first == '0')) return false;
    if (at != end_ && static_cast<unsigned>(static_cast<unsigned char>(*at) - '0') <= 9) {
      return false;  // an eleventh digit
    }
    if (negative ? magnitude == 0 || magnitude > 2147483648u : magnitude > 2147483647u) {
      return false;
    }
    value = static_cast<std::int32_t>(negative ? 0 - magnitude : magnitude);
    at_ = at;
    return true;
  }

  template <std::size_t N>
  bool literal(const char (&text)[N]) {
    constexpr std::size_t size = N - 1;
    if (static_cast<std::size_t>(end_ - at_) < size) return false;
    if (std::memcmp(at_, text, size) != 0) return false;
    at_ += size;
    return true;
  }

  bool literal(char c) {
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }

  bool atEnd() const { return at_ == end_; }
  const char* position() const { return at_; }

 private:
  const char* at_;
  const char* end_;
};

struct ReadAngles {
  Move move;
  Angles angles;
};

// "[x1,y1,z1] => [x2,y2,z2]: uX=A uY=B" from `at`: where it ends, or null.
const char* resultLineEnd(const char* at, const char* end, ReadAngles& read) {
  DecimalReader r(at, end);
  Point& s = read.move.startPoint;
  Point& e = read.move.endPoint;
  const bool read8 = r.literal('[') && r.number(s.x) && r.literal(',') && r.number(s.y) &&
                     r.literal(',') && r.number(s.z) && r.literal("] => [") && r.number(e.x) &&
                     r.literal(',') && r.number(e.y) && r.literal(',') && r.number(e.z) &&
                     r.literal("]: uX=") && r.number(read.angles.uX) && r.literal(" uY=") &&
                     r.number(read.angles.uY);
  return read8 ? r.position() : nullptr;
}

// The same, from `at` to the end of the line.
bool readResultLineAt(const char* at, const char* end, ReadAngles& read) {
  return resultLineEnd(at, end, read) == end;
}

// The result line that ends `line`, after any text (a log prefix). Past the
// last "] => [" a result line holds no other, and before it no '[' but its
// own first byte, so those two find where it starts.
bool readResultLine(std::string_view line, ReadAngles& read) {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  if (!line.empty() && line[0] == '[' && readResultLineAt(begin, end, read)) return true;
  const std::size_t arrow = line.rfind(kArrow);
  if (arrow == std::string_view::npos) return false;
  const std::size_t open = line.rfind('[', arrow);
  if (open == std::string_view::npos || open == 0) return false;  // 0 was tried above
  return readResultLineAt(begin + open, end, read);
}

// "x1,y1,z1,x2,y2,z2,uX,uY" from `at`: where it ends, or null.
const char* csvRowEnd(const char* at, const char* end, ReadAngles& read) {
  DecimalReader r(at, end);
  Point& s = read.move.startPoint;
  Point& e = read.move.endPoint;
  const bool read8 = r.number(s.x) && r.literal(',') && r.number(s.y) && r.literal(',') &&
                     r.number(s.z) && r.literal(',') && r.number(e.x) && r.literal(',') &&
                     r.number(e.y) && r.literal(',') && r.number(e.z) && r.literal(',') &&
                     r.number(read.angles.uX) && r.literal(',') && r.number(read.angles.uY);
  return read8 ? r.position() : nullptr;
}

// The same, the whole line.
bool readCsvRow(std::string_view line, ReadAngles& read) {
  return csvRowEnd(line.data(), line.data() + line.size(), read) == line.data() + line.size();
}

bool startsNumber(char c) { return c == '-' || (c >= '0' && c <= '9'); }

// A result line at the start of the line is the common case, a CSV row the
// next; a row is tried first only where a line starts as one does, so that
// neither pays for the other's search.
bool readAngles(std::string_view line, ReadAngles& read) {
  if (!line.empty() && startsNumber(line[0]) && readCsvRow(line, read)) {
    return true;
  }
  return readResultLine(line, read);
}

bool isBlank(std::string_view line) {
  for (const char c : line) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

// What angles-batch writes for a line that gives no move, and the CSV
// header (anywhere, so that joined outputs are read; the header of a file of
// moves only first): lines that carry no angles and are not faults either.
bool carriesNothing(const ChunkLine& line) {
  const std::string_view text = line.text;
  return isBlank(text) || text == kCsvEmptyRow.substr(0, kCsvEmptyRow.size() - 1) ||
         text == kCsvHeaderNames || (line.first && isCsvHeader(text));
}

class ChunkChecker {
 public:
  ChunkChecker(MoveEngine engine, ChunkResult& result) : engine_(engine), result_(result) {}

  // The common line, a result line or a CSV row from its first byte to its
  // line end, read before its end is looked for (the reading finds it):
  // where the next line starts, or null to leave the line to line(). The
  // chunk ends at a line end but for the last line of an input.
  const char* quickLine(const char* at, const char* end) {
    ReadAngles& read = read_[count_];
    const char* after = nullptr;
    if (*at == '[') {
      after = resultLineEnd(at, end, read);
    } else if (startsNumber(*at)) {
      after = csvRowEnd(at, end, read);
    }
    if (after == nullptr) return nullptr;
    const char* next = end;
    if (after != end) {
      if (*after == '\n') {
        next = after + 1;
      } else if (*after == '\r' && end - after >= 2 && after[1] == '\n') {
        next = after + 2;
      } else {
        return nullptr;
      }
    }
    ++lines_;
    if (!accept(read)) failed_ = true;
    return next;
  }

#if ANGLES_STREAM_CHECK_LINES
  // quickLine for a line of the commonest kind, with room around it for the
  // vector reads (check_lines.h): where the next line starts, or null.
  template <const check::Form& kForm>
  ANGLES_ALWAYS_INLINE const char* classedLine(const char* at) {
    const char* const next = check::quickLine<kForm>(at, moves_[count_], read_[count_].angles);
    if (next == nullptr) return nullptr;
    ++lines_;
    lineOf_[count_] = lines_;
    if (++count_ == kGroupLines && !checkGroup()) failed_ = true;
    return next;
  }

  // The lines from `at` on that classedLine reads, while the chunk from
  // `begin` to `end` has room around them: where the first line it leaves
  // starts, or null if it reads none. It stops after a failure too.
  const char* classedLines(const char* at, const char* begin, const char* end) {
    if (static_cast<std::size_t>(at - begin) < check::kBytesBefore) return nullptr;
    const char* const first = at;
    while (static_cast<std::size_t>(end - at) >= check::kBytesAfter) {
      const char* const next =
          *at == '[' ? classedLine<check::kResultForm>(at) : classedLine<check::kCsvForm>(at);
      if (next == nullptr) break;
      at = next;
      if (failed_) break;
    }
    return at == first ? nullptr : at;
  }
#endif

  bool failed() const { return failed_; }

  // False once a failure has ended the chunk.
  bool line(const ChunkLine& line) {
    ++lines_;
    if (line.overlong) return unread("the line is longer than 4096 bytes");
    const std::string_view text = line.text;
    ReadAngles& read = read_[count_];
    if (readAngles(text, read)) return accept(read);
    if (carriesNothing(line)) return true;
    return unread("neither a result line nor a CSV row of angles-batch");
  }

  bool accept(const ReadAngles& read) {
    moves_[count_] = read.move;
    lineOf_[count_] = lines_;
    return ++count_ < kGroupLines || checkGroup();
  }

  // Compares the group's angles with the engine's; false if it failed.
  bool checkGroup() {
    const ManyResult done = engine_(moves_, count_, angles_);
    const std::size_t converted = done.failed ? done.count : count_;
    for (std::size_t i = 0; i < converted; ++i) {
      ++result_.checked;
      const Angles given = read_[i].angles;
      const Angles right = angles_[i];
      if (given.uX != right.uX || given.uY != right.uY) report(lineOf_[i], given, right);
    }
    if (done.failed) {
      // The lines up to the failing one count as converted, as in the
      // conversion, so that the writer names it; nothing after it is told.
      const std::uint64_t failing = lineOf_[converted];
      auto& messages = result_.messages;
      while (!messages.empty() && messages.back().line > failing) {
        messages.pop_back();
        --result_.rejected;
      }
      result_.lines = failing;
      result_.failed = true;
      result_.failure = {lineOf_[converted], done.failure};
      return false;
    }
    count_ = 0;
    return true;
  }

  void finish() { result_.lines = lines_; }

 private:
  bool unread(std::string_view reason) {
    ++result_.rejected;
    if (result_.messages.size() < kShownMessages) {
      ChunkMessage& message = result_.messages.emplace_back();
      message.line = lines_;
      message.size = reason.copy(message.reason, sizeof message.reason);
    }
    return true;
  }

  // "uX=A uY=B expected uX=C uY=D" and LF; the writer puts "NAME:LINE: "
  // before it.
  void report(std::uint64_t line, Angles given, Angles right) {
    OutputBytes& out = result_.output;
    char* const start = out.reserve(4 * 11 + 24);
    char* at = start;
    const auto put = [&at](std::string_view text) {
      std::memcpy(at, text.data(), text.size());
      at += text.size();
    };
    put("uX=");
    at += formatDecimal(given.uX, at);
    put(" uY=");
    at += formatDecimal(given.uY, at);
    put(" expected uX=");
    at += formatDecimal(right.uX, at);
    put(" uY=");
    at += formatDecimal(right.uY, at);
    put("\n");
    out.grown(at);
    result_.differences.push_back({line, out.size()});
  }

  MoveEngine engine_;
  ChunkResult& result_;
  std::uint64_t lines_ = 0;
  bool failed_ = false;
  std::size_t count_ = 0;
  ReadAngles read_[kGroupLines];
  Move moves_[kGroupLines];
  Angles angles_[kGroupLines];
  std::uint64_t lineOf_[kGroupLines];
};

}  // namespace

void checkChunk(const ChunkInput& chunk, LineForm form, MoveEngine engine, ChunkResult& result) {
  static_cast<void>(form);  // both forms are read, whichever the chunk holds
  result.output.clear();
  result.messages.clear();
  result.differences.clear();
  result.lines = 0;
  result.rejected = 0;
  result.checked = 0;
  result.failed = false;

  ChunkChecker checker(engine, result);
  ChunkLines lines(chunk);
  ChunkLine line;
  for (;;) {
#if ANGLES_STREAM_CHECK_LINES
    if (const char* next = checker.classedLines(lines.at(), chunk.bytes, lines.end())) {
      if (checker.failed()) return;
      lines.took(next);
      continue;
    }
#endif
    if (lines.at() != lines.end()) {
      if (const char* next = checker.quickLine(lines.at(), lines.end())) {
        if (checker.failed()) return;
        lines.took(next);
        continue;
      }
    }
    if (!lines.next(line)) break;
    if (!checker.line(line)) return;
  }
  if (!checker.checkGroup()) return;
  checker.finish();
}

}  // namespace angles::stream

namespace angles::stream {

void appendCheckReport(std::string& report, std::string_view name, std::uint64_t line,
                       std::string_view difference) {
  report.append(name);
  report += ':';
  char digits[20];
  report.append(digits, app::decimal::appendCount(line, digits));
  report += ": ";
  report.append(difference);
}

std::string checkSummary(std::uint64_t checked, std::uint64_t differing, std::uint64_t unread) {
  return "angles-batch: lines checked: " + std::to_string(checked) +
         ", differing: " + std::to_string(differing) + ", not read: " + std::to_string(unread) +
         "\n";
}

}  // namespace angles::stream
