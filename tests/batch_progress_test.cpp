// The status line of angles-batch: its text for a terminal of any width,
// how a name is cut and shown, when the line is drawn and erased (on a
// clock and a terminal width the test sets, the width changed between
// redraws), that messages never share a row with it, and that a run shows
// it only where asked or on a terminal for a file, with standard output the
// same bytes either way.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "collecting_output.h"
#include "src/batch/batch_program.h"
#include "src/batch/batch_progress.h"
#include "test_fpu.h"

namespace angles::batch {

// The program is built of the front end's pieces, which the cases use too.
using namespace angles::app;
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

std::uint64_t gNow = 0;
std::uint64_t testClock() { return gNow; }
std::size_t gColumns = 80;
std::size_t testColumns() { return gColumns; }

// A terminal of gColumns columns, with or without escape sequences.
Terminals testTerminal(bool escapes = true) {
  Terminals terminals;
  terminals.standardError = true;
  terminals.errorColumns = &testColumns;
  terminals.errorEscapes = escapes;
  return terminals;
}

ProgressFigures figures(const char* name, bool sizeKnown, std::uint64_t size, std::uint64_t done,
                        std::uint64_t lines, std::uint64_t allBytes, std::uint64_t elapsedMs) {
  return {name, sizeKnown, size, done, lines, allBytes, elapsedMs};
}

// Every figure, on a terminal wide enough for all of them.
TEST(BatchProgress, TheText) {
  struct Row {
    ProgressFigures figures;
    const char* text;
  };
  const Row rows[] = {
      {figures("moves.txt", true, 200 * kMiB, 100 * kMiB, 5, 100 * kMiB, 1000),
       "angles-batch: moves.txt 50% 100.0/200.0 MiB, 5 lines, 100.0 MiB/s, 0:01 left"},
      // the rate is the run's, over every input so far; one line, no "s"
      {figures("b", true, 10 * kMiB, 0, 1, 300 * kMiB, 3000),
       "angles-batch: b 0% 0.0/10.0 MiB, 1 line, 100.0 MiB/s, 0:00 left"},
      {figures("big", true, 400 * 1024 * kMiB, 0, 2, kMiB, 10),
       "angles-batch: big 0% 0.0/409600.0 MiB, 2 lines, 100.0 MiB/s, 1:08:16 left"},
      {figures("-", false, 0, kMiB, 7, kMiB, 1000), "angles-batch: - 1.0 MiB, 7 lines, 1.0 MiB/s"},
      // no rate yet: no time left either
      {figures("a", true, kMiB, 0, 0, 0, 0), "angles-batch: a 0% 0.0/1.0 MiB, 0 lines, -- MiB/s"},
      {figures("a", true, kMiB, kMiB / 2, 3, kMiB / 2, 0),
       "angles-batch: a 50% 0.5/1.0 MiB, 3 lines, -- MiB/s"},
      // an empty file is all done; a file that grew is read to its size
      {figures("e", true, 0, 0, 0, 0, 5), "angles-batch: e 100% 0.0/0.0 MiB, 0 lines, -- MiB/s"},
      {figures("g", true, kMiB, 2 * kMiB, 9, 2 * kMiB, 1000),
       "angles-batch: g 100% 1.0/1.0 MiB, 9 lines, 2.0 MiB/s, 0:00 left"},
      // a long name whole where there is room; bytes a terminal would obey as '?'
      {figures("/a/very/long/directory/name/moves.txt", false, 0, 0, 1, 0, 0),
       "angles-batch: /a/very/long/directory/name/moves.txt 0.0 MiB, 1 line, -- MiB/s"},
      {figures("a\rb\x1b[2Jc\x7f", false, 0, 0, 0, 0, 0),
       "angles-batch: a?b?[2Jc? 0.0 MiB, 0 lines, -- MiB/s"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(BatchProgress::statusText(row.figures, 200), row.text);
  }
}

// What a narrower terminal drops, in order: the name is cut to 12 columns,
// then go the rate, the line count, the sizes, the program's name and the
// time left; the name is cut further and goes; the share stays to the last.
TEST(BatchProgress, NarrowerTerminalsDropFieldsInOrder) {
  const ProgressFigures known =
      figures("moves.txt", true, 274 * kMiB, 123 * kMiB, 5123456, 123 * kMiB, 1000);
  ProgressFigures longName = known;
  longName.name = "/data/archive/2023/very/long/directory/moves-of-the-day.txt";
  const ProgressFigures unknown = figures("-", false, 0, kMiB, 7, kMiB, 1000);
  struct Row {
    const ProgressFigures* figures;
    std::size_t columns;
    const char* text;
  };
  const Row rows[] = {
      {&known, 83,
       "angles-batch: moves.txt 44% 123.0/274.0 MiB, 5123456 lines, 123.0 MiB/s, 0:01 left"},
      {&known, 82, "angles-batch: moves.txt 44% 123.0/274.0 MiB, 5123456 lines, 0:01 left"},
      {&known, 80, "angles-batch: moves.txt 44% 123.0/274.0 MiB, 5123456 lines, 0:01 left"},
      {&known, 0, "angles-batch: moves.txt 44% 123.0/274.0 MiB, 5123456 lines, 0:01 left"},
      {&known, 70, "angles-batch: moves.txt 44% 123.0/274.0 MiB, 5123456 lines, 0:01 left"},
      {&known, 69, "angles-batch: moves.txt 44% 123.0/274.0 MiB, 0:01 left"},
      {&known, 55, "angles-batch: moves.txt 44% 123.0/274.0 MiB, 0:01 left"},
      {&known, 54, "angles-batch: moves.txt 44%, 0:01 left"},
      {&known, 40, "angles-batch: moves.txt 44%, 0:01 left"},
      {&known, 39, "angles-batch: moves.txt 44%, 0:01 left"},
      {&known, 38, "moves.txt 44%, 0:01 left"},
      {&known, 25, "moves.txt 44%, 0:01 left"},
      {&known, 24, "moves.txt 44%"},
      {&known, 14, "moves.txt 44%"},
      {&known, 13, "...s.txt 44%"},
      {&known, 9, "...t 44%"},
      {&known, 8, "44%"},
      {&known, 4, "44%"},
      {&known, 3, ""},
      {&known, 1, ""},
      // a long name: whole where it fits, cut before any field goes
      {&longName, 200,
       "angles-batch: /data/archive/2023/very/long/directory/moves-of-the-day.txt 44% "
       "123.0/274.0 MiB, 5123456 lines, 123.0 MiB/s, 0:01 left"},
      {&longName, 120,
       "angles-batch: ...23/very/long/directory/moves-of-the-day.txt 44% 123.0/274.0 MiB, "
       "5123456 lines, 123.0 MiB/s, 0:01 left"},
      {&longName, 86,
       "angles-batch: ...e-day.txt 44% 123.0/274.0 MiB, 5123456 lines, 123.0 MiB/s, 0:01 left"},
      {&longName, 85,
       "angles-batch: .../moves-of-the-day.txt 44% 123.0/274.0 MiB, 5123456 lines, 0:01 left"},
      {&longName, 80,
       "angles-batch: ...s-of-the-day.txt 44% 123.0/274.0 MiB, 5123456 lines, 0:01 left"},
      {&longName, 40, ".../moves-of-the-day.txt 44%, 0:01 left"},
      {&longName, 20, "...-the-day.txt 44%"},
      // an input of unknown size: the MiB read stay to the last
      {&unknown, 44, "angles-batch: - 1.0 MiB, 7 lines, 1.0 MiB/s"},
      {&unknown, 43, "angles-batch: - 1.0 MiB, 7 lines"},
      {&unknown, 33, "angles-batch: - 1.0 MiB, 7 lines"},
      {&unknown, 32, "angles-batch: - 1.0 MiB"},
      {&unknown, 24, "angles-batch: - 1.0 MiB"},
      {&unknown, 23, "- 1.0 MiB"},
      {&unknown, 10, "- 1.0 MiB"},
      {&unknown, 9, "1.0 MiB"},
      {&unknown, 8, "1.0 MiB"},
      {&unknown, 7, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.figures->name + " on " + std::to_string(row.columns) + " columns");
    EXPECT_EQ(BatchProgress::statusText(*row.figures, row.columns), row.text);
  }
}

// A name as the line shows it: '?' for what a terminal would obey or
// cannot show, and a long one by its end, cut between characters, by the
// columns its characters take.
TEST(BatchProgress, NamesAreShownByColumnsAndCutBetweenCharacters) {
  struct Row {
    const char* name;
    std::size_t columns;
    const char* shown;
  };
  const Row rows[] = {
      {"moves.txt", 9, "moves.txt"},
      {"moves.txt", 8, "...s.txt"},
      {"moves.txt", 4, "...t"},
      {"moves.txt", 3, ""},
      // two bytes a character, one column each
      {"données-été.txt", 15, "données-été.txt"},
      {"données-été.txt", 10, "...été.txt"},
      {"données-été.txt", 9, "...té.txt"},
      // two columns a character: one left free where the next does not fit
      {"表計算/移動データ.txt", 21, "表計算/移動データ.txt"},
      {"表計算/移動データ.txt", 10, "...タ.txt"},
      {"表計算/移動データ.txt", 9, "...タ.txt"},
      {"表計算/移動データ.txt", 8, "....txt"},
      {"\xf0\x9f\x93\x81moves", 7, "\xf0\x9f\x93\x81moves"},  // a wide emoji
      {"\xf0\x9f\x93\x81moves", 6, "...ves"},
      // a combining accent takes no column, and never follows the dots
      {"cafe\xcc\x81.txt", 8, "cafe\xcc\x81.txt"},
      {"cafe\xcc\x81.txt", 7, "....txt"},
      {"abcde\xcc\x81", 4, "...e\xcc\x81"},
      {"abc\xe8\xa1\xa8\xcc\x81", 4, ""},
      // controls (C0, DEL, C1, the bidirectional ones) and what is no UTF-8
      {"a\rb\x1b[2Jc\x7f", 20, "a?b?[2Jc?"},
      {"a\xc2\x9b"
       "1m",
       20, "a?1m"},
      {"abc\xe2\x80\xae"
       "txt.exe",
       20, "abc?txt.exe"},
      {"x\xff\xc3(y", 20, "x?\?(y"},
      {"ab\xe8\xa1", 20, "ab??"},
      {"\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80", 20, "?????????"},
      {"\x1b\x1b\x1b"
       "abcdefghij",
       8, "...fghij"},
      {"\x1b\x1b\x1b"
       "abcdefghij",
       13, "???abcdefghij"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " in " + std::to_string(row.columns) + " columns");
    EXPECT_EQ(fittedName(row.name, row.columns), row.shown);
  }
}

#if defined(__GLIBC__)
// The C library's own count of columns, in a UTF-8 locale, where this
// one's is checked against it; empty where there is none.
class LibraryColumns {
 public:
  LibraryColumns() : before_(std::setlocale(LC_CTYPE, nullptr)) {
    ready_ = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  }
  ~LibraryColumns() { std::setlocale(LC_CTYPE, before_.c_str()); }
  bool ready() const { return ready_; }
  // -1 for a control character or bytes that are no UTF-8.
  static int of(const std::string& text) {
    std::mbstate_t state{};
    int columns = 0;
    for (std::size_t at = 0; at < text.size();) {
      wchar_t c = 0;
      const std::size_t length = std::mbrtowc(&c, text.data() + at, text.size() - at, &state);
      if (length == 0 || length > text.size() - at) return -1;
      const int width = ::wcwidth(c);
      if (width < 0) return -1;
      columns += width;
      at += length;
    }
    return columns;
  }

 private:
  std::string before_;
  bool ready_ = false;
};

std::string utf8(char32_t point) {
  std::string bytes;
  if (point < 0x80) {
    bytes += static_cast<char>(point);
  } else if (point < 0x800) {
    bytes += static_cast<char>(0xC0 | (point >> 6));
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    bytes += static_cast<char>(0xE0 | (point >> 12));
    bytes += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (point >> 18));
    bytes += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  }
  return bytes;
}

// No character is counted narrower than the C library gives it: the line
// could wrap on a terminal that shows it so.
TEST(BatchProgress, NoCharacterCountedNarrowerThanTheLibraryGivesIt) {
  const LibraryColumns library;
  if (!library.ready()) GTEST_SKIP() << "no C.UTF-8 locale";
  std::size_t wide = 0;
  for (char32_t point = 0; point <= 0x10FFFF; ++point) {
    if (point >= 0xD800 && point <= 0xDFFF) continue;
    const std::string bytes = utf8(point);
    const int given = LibraryColumns::of(bytes);
    if (given < 0) continue;
    if (given == 2) ++wide;
    ASSERT_GE(displayWidth(bytes), static_cast<std::size_t>(given))
        << "U+" << std::hex << static_cast<unsigned>(point);
  }
  EXPECT_GT(wide, 100000u);  // the library does know the wide ones
}

// On every width from 1 to 220 columns, for names long, not ASCII, with
// controls or bytes that are no UTF-8: the line is printable and, by the C
// library's count, short of the last column; a field shown on a terminal is
// shown on every wider one.
TEST(BatchProgress, TheLineFitsEveryWidthAndWiderShowsMore) {
  const LibraryColumns library;
  if (!library.ready()) GTEST_SKIP() << "no C.UTF-8 locale";
  const char* const names[] = {
      "moves.txt",
      "-",
      "/data/archive/2023/very/long/directory/moves-of-the-day.txt",
      "très-long-répertoire-表計算/très-long-répertoire-表計算/移動データ-ß.txt",
      "cafe\xcc\x81-\xf0\x9f\x93\x81-\xe8\xa1\xa8.txt",
      "a\rb\x1b[2Jc\x7f\xc2\x9b\xe2\x80\xae\xff\xc3(",
  };
  const char* const fields[] = {"angles-batch:", " line", "MiB/s", " left", "/274.0 MiB", "44%"};
  for (const char* name : names) {
    for (const bool sizeKnown : {true, false}) {
      const ProgressFigures state =
          figures(name, sizeKnown, 274 * kMiB, 123 * kMiB, 5123456, 123 * kMiB, 1000);
      std::vector<bool> before(sizeof fields / sizeof fields[0], false);
      for (std::size_t columns = 1; columns <= 220; ++columns) {
        SCOPED_TRACE(std::string(name) + " on " + std::to_string(columns) + " columns");
        const std::string text = BatchProgress::statusText(state, columns);
        const int width = LibraryColumns::of(text);
        ASSERT_GE(width, 0) << text;
        EXPECT_LT(static_cast<std::size_t>(width), columns) << text;
        EXPECT_EQ(displayWidth(text), static_cast<std::size_t>(width)) << text;
        for (std::size_t i = 0; i < before.size(); ++i) {
          const bool shown = text.find(fields[i]) != std::string::npos;
          EXPECT_TRUE(shown || !before[i]) << fields[i] << " gone from " << text;
          before[i] = shown;
        }
      }
    }
  }
}
#endif

// Drawn at the first chunk, then at most every kProgressIntervalMs; erased
// before a message and at the end: CR, the line, and an erase to the end of
// the screen.
TEST(BatchProgress, DrawnErasedAndOutOfTheWayOfMessages) {
  gNow = 1000;
  gColumns = 80;
  CollectingOutput terminal;
  BatchProgress progress(terminal, false, testTerminal(), &testClock);
  progress.beginInput("f", true, 4 * kMiB);
  progress.chunkWritten(kMiB, 10);
  const std::string first = "angles-batch: f 25% 1.0/4.0 MiB, 10 lines, -- MiB/s";
  EXPECT_EQ(terminal.bytes, "\r" + first + "\x1b[J");
  terminal.bytes.clear();
  gNow += kProgressIntervalMs - 1;
  progress.chunkWritten(kMiB, 10);
  EXPECT_EQ(terminal.bytes, "");  // too soon
  gNow += 1;
  progress.chunkWritten(kMiB, 10);
  // 3 MiB in 250 ms: 12 MiB/s, the last MiB in a twelfth of a second.
  const std::string second = "angles-batch: f 75% 3.0/4.0 MiB, 30 lines, 12.0 MiB/s, 0:00 left";
  EXPECT_EQ(terminal.bytes, "\r" + second + "\x1b[J");
  terminal.bytes.clear();
  // A message: the line is erased first, the message stands alone.
  const std::string text = "angles-batch: f:9: 7 fields where 6 are expected\n";
  EXPECT_EQ(progress.write(text.data(), text.size()).outcome, WriteOutcome::written);
  EXPECT_EQ(terminal.bytes, "\r\x1b[J" + text);
  terminal.bytes.clear();
  // A second message finds nothing to erase.
  progress.write(text.data(), text.size());
  EXPECT_EQ(terminal.bytes, text);
  terminal.bytes.clear();
  progress.beginInput("g", true, kMiB);
  gNow += kProgressIntervalMs;
  progress.chunkWritten(kMiB, 1);
  const std::string third = "angles-batch: g 100% 1.0/1.0 MiB, 31 lines, 8.0 MiB/s, 0:00 left";
  EXPECT_EQ(terminal.bytes, "\r" + third + "\x1b[J");
  terminal.bytes.clear();
  gNow += kProgressIntervalMs;
  progress.beginInput("h", false, 0);
  progress.chunkWritten(0, 0);  // size unknown, not asked for: not drawn
  EXPECT_EQ(terminal.bytes, "");
  progress.finish();
  EXPECT_EQ(terminal.bytes, "\r\x1b[J");
  terminal.bytes.clear();
  progress.finish();
  EXPECT_EQ(terminal.bytes, "");
}

// The width is read at every redraw and erasure. A terminal narrowed below
// the line has rewrapped it into several rows, the cursor after its end:
// the redraw goes up over the rows above the last, and erases the rest.
TEST(BatchProgress, ANarrowedTerminalsRowsAreTakenBack) {
  gNow = 0;
  gColumns = 200;
  CollectingOutput terminal;
  BatchProgress progress(terminal, true, testTerminal(), &testClock);
  const std::string name(120, 'n');
  progress.beginInput(name, false, 0);
  progress.chunkWritten(kMiB, 1);
  const std::string wide = "angles-batch: " + name + " 1.0 MiB, 1 line, -- MiB/s";
  ASSERT_EQ(terminal.bytes, "\r" + wide + "\x1b[J");
  ASSERT_EQ(wide.size(), 160u);
  struct Row {
    std::size_t columns;
    const char* up;  // over the rows that the line drawn before takes now
  };
  // 160 columns on 40: 4 rows; then 39 on 39 (one row, the cursor past its
  // end); then 38 on 12: 4 rows.
  const Row rows[] = {{40, "\x1b[3A"}, {39, ""}, {12, "\x1b[3A"}, {80, ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.columns);
    terminal.bytes.clear();
    gColumns = row.columns;
    gNow += kProgressIntervalMs;
    progress.chunkWritten(0, 0);
    const std::string text = BatchProgress::statusText(
        figures(name.c_str(), false, 0, kMiB, 1, kMiB, gNow), row.columns);
    EXPECT_LT(text.size(), row.columns);
    EXPECT_EQ(terminal.bytes, "\r" + std::string(row.up) + text + "\x1b[J");
  }
  // A message after a narrowing: the same way up before it.
  gColumns = 20;  // the line of 79 columns drawn on 80 now takes 4 rows
  terminal.bytes.clear();
  progress.write("m\n", 2);
  EXPECT_EQ(terminal.bytes, "\r\x1b[3A\x1b[Jm\n");
}

// A terminal that obeys no escape sequences: CR, the line and blanks over
// what is left of a longer one, never into the last column.
TEST(BatchProgress, WithoutEscapesBlanksCoverTheLine) {
  gNow = 0;
  gColumns = 80;
  CollectingOutput terminal;
  BatchProgress progress(terminal, true, testTerminal(false), &testClock);
  progress.beginInput("long-name-of-an-input.txt", false, 0);
  progress.chunkWritten(kMiB, 1);
  const std::string first = "angles-batch: long-name-of-an-input.txt 1.0 MiB, 1 line, -- MiB/s";
  EXPECT_EQ(terminal.bytes, "\r" + first);
  terminal.bytes.clear();
  progress.beginInput("b", false, 0);
  gNow += 1000;
  progress.chunkWritten(0, 0);
  const std::string second = "angles-batch: b 0.0 MiB, 1 line, 1.0 MiB/s";
  EXPECT_EQ(terminal.bytes, "\r" + second + std::string(first.size() - second.size(), ' '));
  // The line of 65 columns on a terminal of 30: blanks up to column 29.
  terminal.bytes.clear();
  progress.beginInput("long-name-of-an-input.txt", false, 0);
  gNow += 1000;
  progress.chunkWritten(0, 0);
  gColumns = 30;
  progress.finish();
  EXPECT_EQ(terminal.bytes.substr(terminal.bytes.rfind('\r', terminal.bytes.size() - 2)),
            "\r" + std::string(29, ' ') + "\r");
}

// One input in memory, read at offsets as a regular file is, or in turn as
// a pipe is.
class MemoryInputs final : public BatchInputs, public stream::PositionalInput {
 public:
  std::string bytes;
  bool file = true;

  bool openInput(const std::string&, std::string&) override {
    given_ = 0;
    return true;
  }
  ReadResult readInput(char* buffer, std::size_t capacity) override {
    const std::size_t n = bytes.copy(buffer, std::min<std::size_t>(capacity, 5000), given_);
    given_ += n;
    return {n, false, {}};
  }
  stream::PositionalInput* positionalInput(std::uint64_t& start, std::uint64_t& size) override {
    if (!file) return nullptr;
    start = 0;
    size = bytes.size();
    return this;
  }
  bool readAt(std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got,
              std::string&) override {
    got =
        offset >= bytes.size() ? 0 : bytes.copy(buffer, capacity, static_cast<std::size_t>(offset));
    return true;
  }
  void closeInput() override {}

 private:
  std::size_t given_ = 0;
};

struct Outputs {
  std::string out;
  std::string err;
  int status;
};

// The status line's own bytes at `at`, if they begin there: CR, a cursor
// up, the text (no CR, LF or ESC) and the erase to the end of the screen;
// their length, and the text in `text`; 0 for other bytes.
std::size_t statusBytes(const std::string& err, std::size_t at, std::string& text) {
  if (err[at] != '\r') return 0;
  std::size_t from = at + 1;
  if (err.compare(from, 2, "\x1b[") == 0) {
    std::size_t digits = from + 2;
    while (digits < err.size() && err[digits] >= '0' && err[digits] <= '9') ++digits;
    if (digits > from + 2 && digits < err.size() && err[digits] == 'A') from = digits + 1;
  }
  const std::size_t end = err.find("\x1b[J", from);
  if (end == std::string::npos) return 0;
  text = err.substr(from, end - from);
  if (text.find_first_of("\r\n\x1b") != std::string::npos) return 0;
  return end + 3 - at;
}

// Whether a status line stands on the terminal after these bytes of
// standard error: the last status bytes drew a line (rather than erased
// it).
bool statusStands(const std::string& err) {
  bool stands = false;
  for (std::size_t at = 0; at < err.size();) {
    std::string text;
    const std::size_t length = statusBytes(err, at, text);
    if (length == 0) {
      ++at;
      continue;
    }
    stands = !text.empty();
    at += length;
  }
  return stands;
}

// Both outputs, as one terminal would show them: standard output written
// while a status line stands counts as a break into it.
struct Interleaved final : public ByteOutput {
  CollectingOutput bytes;
  const CollectingOutput* messages = nullptr;  // for standard output: the other one
  std::size_t breaks = 0;
  WriteResult write(const char* data, std::size_t size) override {
    if (messages != nullptr && statusStands(messages->bytes)) ++breaks;
    return bytes.write(data, size);
  }
};

Outputs run(MemoryInputs& inputs, const std::vector<std::string>& arguments, Terminals terminals,
            std::size_t* breaks = nullptr) {
  FloatingPointScope fpu;
  Interleaved out;
  Interleaved err;
  out.messages = &err.bytes;
  const int status = runBatchProgram(arguments, "1", 2, inputs, out, err, nullptr, terminals);
  if (breaks != nullptr) *breaks = out.breaks;
  return {out.bytes.bytes, err.bytes.bytes, status};
}

// Standard error without the status line's bytes: what the run writes
// without it; `lines`: how many times it was drawn.
std::string withoutStatusLines(const std::string& err, std::size_t& lines) {
  std::string left;
  lines = 0;
  for (std::size_t at = 0; at < err.size();) {
    std::string text;
    const std::size_t length = statusBytes(err, at, text);
    if (length == 0) {
      left += err[at++];
      continue;
    }
    if (!text.empty()) ++lines;
    at += length;
  }
  return left;
}

TEST(BatchProgress, ShownOnATerminalForAFileOrWhenAskedAndNothingElseChanges) {
  MemoryInputs inputs;
  for (int i = 0; i < 30000; ++i) inputs.bytes += i % 5000 == 7 ? "1 2 3\n" : "0 0 0 3 4 0\n";
  const std::vector<std::string> args = {"f"};
  const Outputs plain = run(inputs, args, {});
  ASSERT_EQ(plain.status, 1);
  EXPECT_EQ(plain.err.find('\r'), std::string::npos);

  struct Row {
    std::vector<std::string> arguments;
    bool file;
    Terminals terminals;
    bool shown;
  };
  const Terminals none{false, false};
  const Terminals messages{false, true};
  const Terminals both{true, true};
  const Row rows[] = {
      {{"f"}, true, messages, true},
      {{"f"}, true, none, false},
      {{"f"}, false, messages, false},  // a pipe: its size is not known
      {{"f"}, true, both, false},       // it would break into the result lines
      {{"f"}, true, {true, false}, false},
      {{"--progress", "f"}, false, none, true},
      {{"--progress", "f"}, true, none, true},
      {{"--progress", "f"}, true, both, true},
      {{"--no-progress", "f"}, true, messages, false},
      {{"--progress", "--no-progress", "f"}, true, messages, false},  // the last one decides
      {{"--no-progress", "--progress", "f"}, true, none, true},
      {{"--jobs", "3", "f"}, true, messages, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments) + (row.file ? " file" : " pipe") +
                 (row.terminals.standardOutput ? " output terminal" : "") +
                 (row.terminals.standardError ? " error terminal" : ""));
    inputs.file = row.file;
    std::size_t breaks = 0;
    const Outputs got = run(inputs, row.arguments, row.terminals, &breaks);
    // On one terminal, the line is erased before every block of output.
    if (row.terminals.standardOutput) {
      EXPECT_EQ(breaks, 0u);
    }
    EXPECT_EQ(got.status, plain.status);
    EXPECT_TRUE(got.out == plain.out) << "standard output differs";
    std::size_t drawn = 0;
    EXPECT_EQ(withoutStatusLines(got.err, drawn), plain.err);
    if (!row.shown) {
      EXPECT_EQ(got.err, plain.err);
      continue;
    }
    EXPECT_GE(drawn, 1u);
    // Drawn at the first chunk; every message on a line of its own; erased
    // at the end.
    const std::size_t first = got.err.find("\rangles-batch: f ");
    ASSERT_NE(first, std::string::npos);
    EXPECT_TRUE(first == 0 || got.err[first - 1] == '\n');
    // The last line on the terminal: a status line and its erasure.
    EXPECT_FALSE(statusStands(got.err));
    const std::string last = got.err.substr(got.err.rfind('\n') + 1);
    if (!last.empty()) {
      ASSERT_GE(last.size(), 4u);
      EXPECT_EQ(last.substr(last.size() - 4), "\r\x1b[J");
    }
    EXPECT_NE(got.err.find("\r\x1b[Jangles-batch: f:10008: 3 fields"), std::string::npos)
        << got.err;
  }
}

// Standard output and standard error on one terminal (--progress): the line
// is erased before every block of output, so no result line is written
// after it on the same row.
TEST(BatchProgress, OutputOnTheSameTerminalNeverFollowsTheLine) {
  MemoryInputs inputs;
  for (int i = 0; i < 30000; ++i) inputs.bytes += "0 0 0 3 4 0\n";
  const Outputs plain = run(inputs, {"f"}, {});
  for (const bool file : {true, false}) {
    inputs.file = file;
    std::size_t breaks = 0;
    const Outputs got = run(inputs, {"--progress", "--jobs", "2", "f"}, {true, true}, &breaks);
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(got.out == plain.out);
    EXPECT_NE(got.err.find("\rangles-batch: f "), std::string::npos);
    EXPECT_EQ(breaks, 0u);
  }
}

}  // namespace
}  // namespace angles::batch
