#include "batch_progress.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "angles/app/shown_name.h"

namespace angles::batch {

std::uint64_t steadyMilliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace {

struct CodePoints {
  char32_t first;
  char32_t last;
};

// Every code point that the C library of a UTF-8 locale gives two columns,
// in fewer, wider ranges: a character counted wide that a terminal shows
// narrow only leaves a column free, one counted narrow that it shows wide
// would wrap the line.
constexpr CodePoints kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23F3},
    {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x27BF},   {0x2B1B, 0x2B55},
    {0x2E80, 0x303E},   {0x3041, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FFF}, {0x17000, 0x18DFF}, {0x1AFF0, 0x1B2FF},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F19A}, {0x1F200, 0x1F265},
    {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7FF}, {0x1F90C, 0x1F9FF},
    {0x1FA70, 0x1FAFF}, {0x20000, 0x3FFFD},
};

bool isWide(char32_t point) {
  for (const CodePoints& range : kWide) {
    if (point >= range.first && point <= range.last) return true;
  }
  return false;
}

std::size_t columnsOf(char32_t point) {
  if (point >= 0x300 && point <= 0x36F) return 0;  // combining diacritics, as in decomposed names
  return isWide(point) ? 2 : 1;
}

// One character as the line shows it.
struct Shown {
  std::string bytes;
  std::size_t columns;
};

std::vector<Shown> shownCharacters(const std::string& text) {
  std::vector<Shown> shown;
  for (std::size_t at = 0; at < text.size();) {
    const app::ShownCharacter c = app::shownCharacterAt(text, at);
    if (c.replaced) {
      shown.push_back({"?", 1});
    } else {
      shown.push_back({text.substr(at, c.length), columnsOf(c.point)});
    }
    at += c.length;
  }
  return shown;
}

constexpr char kEllipsis[] = "...";
constexpr std::size_t kEllipsisColumns = sizeof kEllipsis - 1;

}  // namespace

std::size_t displayWidth(const std::string& text) {
  std::size_t columns = 0;
  for (const Shown& c : shownCharacters(text)) columns += c.columns;
  return columns;
}

std::string fittedName(const std::string& name, std::size_t columns) {
  const std::vector<Shown> characters = shownCharacters(name);
  std::size_t width = 0;
  for (const Shown& c : characters) width += c.columns;
  std::string text;
  if (width <= columns) {
    for (const Shown& c : characters) text += c.bytes;
    return text;
  }
  if (columns <= kEllipsisColumns) return text;
  // The last characters that fit after the ellipsis; none that combines
  // first, which would join the ellipsis's dot.
  std::size_t from = characters.size();
  for (std::size_t used = 0;
       from > 0 && used + characters[from - 1].columns <= columns - kEllipsisColumns;) {
    used += characters[--from].columns;
  }
  while (from < characters.size() && characters[from].columns == 0) ++from;
  if (from == characters.size()) return text;
  text = kEllipsis;
  for (std::size_t i = from; i < characters.size(); ++i) text += characters[i].bytes;
  return text;
}

BatchProgress::BatchProgress(ByteOutput& terminal, bool always, Terminals terminals,
                             ProgressClock clock)
    : terminal_(terminal), always_(always), terminals_(terminals), clock_(clock), start_(clock()) {}

void BatchProgress::beginInput(const std::string& name, bool sizeKnown, std::uint64_t size) {
  figures_.name = name;
  figures_.sizeKnown = sizeKnown;
  figures_.size = size;
  figures_.done = 0;
}

namespace {

std::string mebibytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

std::string clockTime(std::uint64_t seconds) {
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02u:%02u",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(seconds / 60),
                  static_cast<unsigned>(seconds % 60));
  }
  return text;
}

std::string counted(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

// The fields by the order in which they are dropped: the highest first.
enum Rank : int {
  kKept = 0,
  kName = 1,
  kLeft = 2,
  kProgram = 3,
  kSizes = 4,
  kLines = 5,
  kRate = 6
};

struct Field {
  std::string text;       // empty for the name's place
  const char* separator;  // before it, unless it comes first
  Rank rank;
};

std::vector<Field> fieldsOf(const ProgressFigures& figures) {
  std::vector<Field> fields;
  fields.push_back({"angles-batch:", " ", kProgram});
  fields.push_back({"", " ", kName});
  std::uint64_t done = figures.done;
  if (figures.sizeKnown) {
    // A file that grew is read to its size when opened.
    if (done > figures.size) done = figures.size;
    const std::uint64_t percent = figures.size == 0 ? 100 : done * 100 / figures.size;
    fields.push_back({std::to_string(percent) + "%", " ", kKept});
    fields.push_back({mebibytes(done) + "/" + mebibytes(figures.size) + " MiB", " ", kSizes});
  } else {
    fields.push_back({mebibytes(done) + " MiB", " ", kKept});
  }
  fields.push_back({counted(figures.lines, "line", "lines"), ", ", kLines});
  if (figures.elapsedMs == 0 || figures.allBytes == 0) {
    fields.push_back({"-- MiB/s", ", ", kRate});
    return fields;
  }
  const double rate =
      static_cast<double>(figures.allBytes) * 1000.0 / static_cast<double>(figures.elapsedMs);
  fields.push_back({mebibytes(static_cast<std::uint64_t>(rate)) + " MiB/s", ", ", kRate});
  if (figures.sizeKnown) {
    const auto left =
        static_cast<std::uint64_t>(std::llround(static_cast<double>(figures.size - done) / rate));
    fields.push_back({clockTime(left) + " left", ", ", kLeft});
  }
  return fields;
}

// The fields ranked below `below`, with `name` in its place (none if empty).
std::string joined(const std::vector<Field>& fields, int below, const std::string& name) {
  std::string text;
  for (const Field& field : fields) {
    if (field.rank >= below) continue;
    const std::string& shown = field.rank == kName ? name : field.text;
    if (shown.empty()) continue;
    if (!text.empty()) text += field.separator;
    text += shown;
  }
  return text;
}

}  // namespace

std::string BatchProgress::statusText(const ProgressFigures& figures, std::size_t columns) {
  const std::size_t room = (columns == 0 ? kFallbackColumns : columns) - 1;
  const std::vector<Field> fields = fieldsOf(figures);
  const std::size_t nameWidth = displayWidth(figures.name);
  // The most fields beside a name of at least kShortestCutName columns;
  // with the name and the share alone, a name of a character after "...".
  for (int below = kRate + 1; below > kName; --below) {
    const std::size_t fixed = displayWidth(joined(fields, below, ""));
    const std::size_t least = below == kName + 1 ? kEllipsisColumns + 1 : kShortestCutName;
    const std::size_t needed = nameWidth < least ? nameWidth : least;
    if (fixed + 1 + needed <= room) {
      return joined(fields, below, fittedName(figures.name, room - fixed - 1));
    }
  }
  const std::string share = joined(fields, kName, "");
  return displayWidth(share) <= room ? share : std::string();
}

std::size_t BatchProgress::columns() const {
  const std::size_t read = terminals_.errorColumns != nullptr ? terminals_.errorColumns() : 0;
  return read == 0 ? kFallbackColumns : read;
}

// A terminal that rewraps its rows when narrowed (most do) has made a line
// wider than it now is into several rows, with the cursor after its end on
// the last: up over the others to where it begins.
std::string BatchProgress::backToLineStart(std::size_t columns) const {
  std::string bytes = "\r";
  const std::size_t rowsAbove = shown_ == 0 ? 0 : (shown_ - 1) / columns;
  if (rowsAbove > 0) bytes += "\x1b[" + std::to_string(rowsAbove) + "A";
  return bytes;
}

void BatchProgress::draw(const std::string& text, std::size_t columns) {
  const std::size_t width = displayWidth(text);
  std::string bytes;
  if (terminals_.errorEscapes) {
    bytes = backToLineStart(columns) + text + "\x1b[J";
  } else {
    // Blanks over what is left of a longer line, short of the last column.
    bytes = "\r" + text;
    const std::size_t covered = shown_ < columns - 1 ? shown_ : columns - 1;
    if (width < covered) bytes.append(covered - width, ' ');
  }
  static_cast<void>(terminal_.write(bytes.data(), bytes.size()));
  shown_ = width;
}

void BatchProgress::chunkWritten(std::uint64_t inputBytes, std::uint64_t lines) {
  figures_.done += inputBytes;
  figures_.allBytes += inputBytes;
  figures_.lines += lines;
  if (!always_ && !figures_.sizeKnown) return;
  const std::uint64_t now = clock_();
  if (drawn_ && now - lastDraw_ < kProgressIntervalMs) return;
  drawn_ = true;
  lastDraw_ = now;
  figures_.elapsedMs = now - start_;
  const std::size_t width = columns();
  draw(statusText(figures_, width), width);
}

void BatchProgress::erase() {
  if (shown_ == 0) return;
  const std::size_t width = columns();
  std::string bytes;
  if (terminals_.errorEscapes) {
    bytes = backToLineStart(width) + "\x1b[J";
  } else {
    bytes = "\r";
    bytes.append(shown_ < width - 1 ? shown_ : width - 1, ' ');
    bytes += '\r';
  }
  static_cast<void>(terminal_.write(bytes.data(), bytes.size()));
  shown_ = 0;
}

WriteResult BatchProgress::write(const char* bytes, std::size_t size) {
  erase();
  return terminal_.write(bytes, size);
}

ByteOutput& BatchProgress::output(ByteOutput& output) {
  erasing_.output_ = &output;
  return erasing_;
}

void BatchProgress::finish() { erase(); }

}  // namespace angles::batch
