// The line splitter of angles-batch: a table of lines with their fields or
// their reasons, and random lines against a plain reference reading.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "angles/app/move_line.h"
#include "reference_batch.h"

namespace angles::app {
namespace {

struct SixCoordinates {
  std::int32_t c[6];
};

std::string shown(std::string_view line) {
  std::string out;
  for (const char ch : line) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 32 && c <= 126) {
      out += ch;
    } else {
      out += "\\x" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15];
    }
  }
  return out.size() > 80 ? out.substr(0, 80) + "..." : out;
}

TEST(BatchLine, Moves) {
  struct Row {
    std::string line;
    SixCoordinates move;
  };
  const std::string longest = std::string(254, '0') + "7";  // 255 bytes: the longest field
  const Row rows[] = {
      {"0 0 0 3 4 0", {{0, 0, 0, 3, 4, 0}}},
      {"0,0,0,3,4,0", {{0, 0, 0, 3, 4, 0}}},
      {"1\t2  3 \t 4     5\t\t6", {{1, 2, 3, 4, 5, 6}}},
      {"1, 2 ,3 , 4,\t5\t,6", {{1, 2, 3, 4, 5, 6}}},
      {"1 2,3 4,5 6", {{1, 2, 3, 4, 5, 6}}},  // blanks and commas mixed
      {"   1 2 3 4 5 6 \t ", {{1, 2, 3, 4, 5, 6}}},
      {"\t1,2,3,4,5,6\t", {{1, 2, 3, 4, 5, 6}}},
      {"+1 0x2 $3 -1 %10 &7", {{1, 2, 3, -1, 2, 7}}},
      {"x1F X1f 0X1f 0x1F -$10 -x10", {{31, 31, 31, 31, -16, -16}}},
      {"$FFFFFFFF -$FFFFFFFF $80000000 -2147483648 2147483647 012",
       {{-1, 1, -2147483647 - 1, -2147483647 - 1, 2147483647, 12}}},
      {"%11111111111111111111111111111111 &37777777777 -0 +0 00 0", {{-1, -1, 0, 0, 0, 0}}},
      {longest + " 0 0 0 0 " + longest, {{7, 0, 0, 0, 0, 7}}},
      // The quick form with fields of ten and eleven bytes, at the limits,
      // with leading zeros, "-0", and the longest field last.
      {"2147483647 -2147483648 1000000000 -1000000000 999999999 -99999999",
       {{2147483647, -2147483647 - 1, 1000000000, -1000000000, 999999999, -99999999}}},
      {"00000000001 -0000000001 0000000000 -000000000 02147483647 -2147483648",
       {{1, -1, 0, 0, 2147483647, -2147483647 - 1}}},
      {"-2147483648,-2147483648,-2147483648,-2147483648,-2147483648,-2147483648",
       {{-2147483647 - 1, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1,
         -2147483647 - 1}}},
      {"-0 00 0 -00 01 -01", {{0, 0, 0, 0, 1, -1}}},
      {"1 2 3 4 5 6", {{1, 2, 3, 4, 5, 6}}},
      {"12 34 56 78 90 -1", {{12, 34, 56, 78, 90, -1}}},
      {"000000000001 -00000000001 1 2 3 4", {{1, -1, 1, 2, 3, 4}}},  // past eleven bytes
      {std::string(4000, ' ') + "1 2 3 4 5 6", {{1, 2, 3, 4, 5, 6}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(shown(row.line));
    const MoveLine got = readMoveLine(row.line);
    ASSERT_EQ(got.kind, LineKind::move) << rejectionReason(got);
    const std::int32_t values[] = {got.startPoint.x, got.startPoint.y, got.startPoint.z,
                                   got.endPoint.x,   got.endPoint.y,   got.endPoint.z};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(values[i], row.move.c[i]) << "field " << i + 1;
    Point start{}, end{};
    MoveText text{};
    ASSERT_TRUE(readMoveText(row.line, start, end, text));
    const std::int32_t quick[] = {start.x, start.y, start.z, end.x, end.y, end.z};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(quick[i], row.move.c[i]) << "field " << i + 1;
  }
}

TEST(BatchLine, BlankAndRejected) {
  struct Row {
    std::string line;
    LineKind kind;
    std::string reason;
  };
  const Row rows[] = {
      {"", LineKind::blank, ""},
      {" \t  ", LineKind::blank, ""},
      {"0 0 0 3 4", LineKind::fieldCount, "5 fields where 6 are expected"},
      {"0 0 0 3 4 0 0", LineKind::fieldCount, "7 fields where 6 are expected"},
      {"bad", LineKind::fieldCount, "1 field where 6 are expected"},
      {"1,2,3,4,5,6,", LineKind::fieldCount, "7 fields where 6 are expected"},
      {",1,2,3,4,5,6", LineKind::fieldCount, "7 fields where 6 are expected"},
      {",", LineKind::fieldCount, "2 fields where 6 are expected"},
      {"1,2,,4,5,6", LineKind::badField, "field 3 is empty"},
      {"1,2,3,4,5, ", LineKind::badField, "field 6 is empty"},
      {"0 0 1.5 3 4 0", LineKind::badField, "field 3 \"1.5\" is not a coordinate"},
      {"0 0 0 3 4 2147483648", LineKind::badField, "field 6 \"2147483648\" is out of range"},
      {"0 0 0 3 4 -2147483649", LineKind::badField, "field 6 \"-2147483649\" is out of range"},
      {"0 0 0 3 99999999999 0", LineKind::badField, "field 5 \"99999999999\" is out of range"},
      {"-9999999999 0 0 3 4 0", LineKind::badField, "field 1 \"-9999999999\" is out of range"},
      {"0 0 0 3 4 4294967296", LineKind::badField, "field 6 \"4294967296\" is out of range"},
      {"0 0 0 3 4 -", LineKind::badField, "field 6 \"-\" is not a coordinate"},
      {"0 0 0 3 4 5-", LineKind::badField, "field 6 \"5-\" is not a coordinate"},
      {"0 0 0 3 -4- 5", LineKind::badField, "field 5 \"-4-\" is not a coordinate"},
      {"0 0 0 3 $100000000 0", LineKind::badField, "field 5 \"$100000000\" is out of range"},
      {"0 + 0 3 4 0", LineKind::badField, "field 2 \"+\" is not a coordinate"},
      {"1e5 0 0 3 4 0", LineKind::badField, "field 1 \"1e5\" is not a coordinate"},
      {std::string(256, '0') + " 0 0 3 4 0", LineKind::badField,
       "field 1 is longer than 255 bytes"},
      {"0 0 0 3 4 " + std::string(50, 'z'), LineKind::badField,
       "field 6 \"" + std::string(40, 'z') + "...\" is not a coordinate"},
      // bytes that are not text reject the line, wherever they are
      {std::string("0 0 0 3 4 0\0", 12), LineKind::oddByte,
       "byte 0x00 at column 12 is neither printable ASCII nor a tab"},
      {"0 0 0\r3 4 0", LineKind::oddByte,
       "byte 0x0D at column 6 is neither printable ASCII nor a tab"},
      {"0 0 0 3 4 0\r", LineKind::oddByte,
       "byte 0x0D at column 12 is neither printable ASCII nor a tab"},
      {"\xC3\xA9 0 0 3 4 0", LineKind::oddByte,
       "byte 0xC3 at column 1 is neither printable ASCII nor a tab"},
      {"0 0 0 3 4 0\x7F", LineKind::oddByte,
       "byte 0x7F at column 12 is neither printable ASCII nor a tab"},
      {"0 0 0 3 4\v0", LineKind::oddByte,
       "byte 0x0B at column 10 is neither printable ASCII nor a tab"},
      // the first fault in this order: bytes, then the count, then the fields
      {"a b c d e f g\x01", LineKind::oddByte,
       "byte 0x01 at column 14 is neither printable ASCII nor a tab"},
      {"a b c d e f g", LineKind::fieldCount, "7 fields where 6 are expected"},
      {"1 a 2 b 3 c", LineKind::badField, "field 2 \"a\" is not a coordinate"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(shown(row.line));
    const MoveLine got = readMoveLine(row.line);
    EXPECT_EQ(got.kind, row.kind);
    if (row.kind != LineKind::blank) {
      EXPECT_EQ(rejectionReason(got), row.reason);
    }
  }
  MoveLine tooLong{};
  tooLong.kind = LineKind::tooLong;
  EXPECT_EQ(rejectionReason(tooLong), "the line is longer than 4096 bytes");
}

// Lines built from pieces that meet at every kind of boundary: half of them
// five to seven fields joined by separators, the other half any sequence of
// fields, separators and odd bytes.
TEST(BatchLine, RandomLinesAgreeWithTheReference) {
  const std::vector<std::string> fields = {"0",   "7",   "-1",   "+12",        "$1F",
                                           "x7",  "X7",  "0x10", "0X10",       "%101",
                                           "&17", "012", "-0",   "-$80000000", "$FFFFFFFF"};
  const std::vector<std::string> faults = {
      "1.5", "", "+", "2147483648", "a", "%", "&8", "0x", "\xFF", "7\r", std::string("1\0", 2)};
  const std::vector<std::string> separators = {" ", "\t", "  ", ",", ", ", " , ", ",,", "\t,\t"};
  std::mt19937 random(20261222);
  const auto pick = [&random](const std::vector<std::string>& from) -> const std::string& {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  std::uniform_int_distribution<int> coin(0, 1);
  std::uniform_int_distribution<int> count(5, 7);
  std::uniform_int_distribution<int> percent(0, 99);
  long moves = 0;
  for (int n = 0; n < 200000; ++n) {
    std::string line;
    if (coin(random) == 0) {
      if (coin(random) == 0) line += pick(separators);
      for (int k = percent(random) < 80 ? 6 : count(random); k > 0; --k) {
        line += pick(percent(random) < 5 ? faults : fields);
        if (k > 1) line += pick(separators);
      }
      if (coin(random) == 0) line += " \t";
    } else {
      for (int k = count(random) * 2; k > 0; --k) {
        const int kind = percent(random);
        line += pick(kind < 40 ? fields : kind < 50 ? faults : separators);
      }
    }
    const reference::Line want = reference::readLine(line);
    const MoveLine got = readMoveLine(line);
    SCOPED_TRACE(shown(line));
    switch (want.kind) {
      case reference::LineKind::blank:
        ASSERT_EQ(got.kind, LineKind::blank);
        break;
      case reference::LineKind::rejected:
        ASSERT_NE(got.kind, LineKind::move);
        ASSERT_NE(got.kind, LineKind::blank);
        break;
      case reference::LineKind::move: {
        ++moves;
        ASSERT_EQ(got.kind, LineKind::move) << rejectionReason(got);
        const std::int32_t values[] = {got.startPoint.x, got.startPoint.y, got.startPoint.z,
                                       got.endPoint.x,   got.endPoint.y,   got.endPoint.z};
        for (std::size_t i = 0; i < 6; ++i) ASSERT_EQ(values[i], want.coordinates[i]);
        break;
      }
    }
  }
  // Enough of the lines are moves for the comparison to mean something.
  EXPECT_GT(moves, 20000);
}

// Lines in every syntax a field may take, where the quick reader of every
// syntax decides: each field a sign or none, a prefix of each base or none,
// then digits in either case with leading zeros, so that the digits fill
// one word, two, or four in base 2, or pass them by one (left to the general
// reader); magnitudes at and past each limit; blanks, tabs and commas around
// the fields; and now and then a byte out of place. readMoveLine, readMove
// and readMoveText against the plain reference reading.
TEST(BatchLine, EverySyntaxAgreesWithTheReference) {
  struct Base {
    unsigned radix;
    std::vector<std::string> prefixes;
  };
  const std::vector<Base> bases = {
      {10, {""}}, {16, {"$", "x", "X", "0x", "0X"}}, {8, {"&"}}, {2, {"%"}}};
  const std::vector<std::string> separators = {" ", "\t", "  ", ",", ", ", " ,", " , ", "\t,\t"};
  const std::vector<std::string> faults = {",", "  ,,", "\x7F", "\r", "g", "8", "2", ".", "-", "+"};
  const std::uint64_t magnitudes[] = {0,          1,          0x7FFFFFFF, 0x80000000,
                                      0x80000001, 0xFFFFFFFF, 0x100000000};
  std::mt19937_64 random(20270301);
  std::uniform_int_distribution<int> percent(0, 99);
  const auto pick = [&random](std::size_t size) {
    return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
  };
  const auto field = [&]() {
    const Base& base = bases[pick(bases.size())];
    std::string text = percent(random) < 30 ? "-" : percent(random) < 15 ? "+" : "";
    text += base.prefixes[pick(base.prefixes.size())];
    std::uint64_t m = percent(random) < 20 ? magnitudes[pick(std::size(magnitudes))]
                                           : (random() & 0xFFFFFFFFu) >> (random() % 32);
    std::string digits;
    do {
      const unsigned d = static_cast<unsigned>(m % base.radix);
      digits.insert(digits.begin(),
                    percent(random) < 50 ? "0123456789abcdef"[d] : "0123456789ABCDEF"[d]);
      m /= base.radix;
    } while (m != 0);
    // Leading zeros up to a word boundary of the digits, or one past it.
    const std::size_t boundaries[] = {8, 9, 16, 17, 24, 32, 33};
    const std::size_t to = percent(random) < 40 ? boundaries[pick(std::size(boundaries))] : 0;
    if (digits.size() < to) digits.insert(0, to - digits.size(), '0');
    return text + digits;
  };
  long moves = 0;
  for (int n = 0; n < 200000; ++n) {
    std::string line = percent(random) < 20 ? " \t" : "";
    const int count = percent(random) < 95 ? 6 : percent(random) < 50 ? 5 : 7;
    for (int f = 0; f < count; ++f) {
      if (f > 0) line += separators[pick(separators.size())];
      line += field();
      if (percent(random) < 2) line.insert(pick(line.size() + 1), faults[pick(faults.size())]);
    }
    if (percent(random) < 20) line += percent(random) < 50 ? "\t" : "  ";
    const reference::Line want = reference::readLine(line);
    const MoveLine got = readMoveLine(line);
    Point start{}, end{};
    Point textStart{}, textEnd{};
    MoveText text{};
    MoveLine other{};
    SCOPED_TRACE(shown(line));
    const bool move = want.kind == reference::LineKind::move;
    ASSERT_EQ(got.kind == LineKind::move, move) << rejectionReason(got);
    ASSERT_EQ(readMove(line, start, end), move);
    ASSERT_EQ(readMoveText(line, textStart, textEnd, text, other), move);
    if (!move) {
      ASSERT_EQ(other.kind, got.kind);
      ASSERT_EQ(rejectionReason(other), rejectionReason(got));
      continue;
    }
    ++moves;
    const std::int32_t values[3][6] = {
        {got.startPoint.x, got.startPoint.y, got.startPoint.z, got.endPoint.x, got.endPoint.y,
         got.endPoint.z},
        {start.x, start.y, start.z, end.x, end.y, end.z},
        {textStart.x, textStart.y, textStart.z, textEnd.x, textEnd.y, textEnd.z}};
    for (const auto& read : values) {
      for (std::size_t i = 0; i < 6; ++i)
        ASSERT_EQ(read[i], want.coordinates[i]) << "field " << i + 1;
    }
  }
  // Enough of the lines are moves for the comparison to mean something.
  EXPECT_GT(moves, 20000);
}

// Each base's limits in a field that starts at every offset of the line's
// sixteen-byte blocks and of its 64-bit masks (lines from 12 to some 180
// bytes, read from registers, from words in memory, or from a copy of a
// short line), in each of the six places: magnitudes on both sides of
// 2^31 and 2^32, with '-' and without, digits filling 15, 16 and 17 places
// (32 and 33 in base 2) with leading zeros, a prefix with no digits, a
// letter past the base. Each line sits in a buffer of its own size, so
// that a read past it is caught by the sanitizers. readMoveLine against
// the reference reading.
TEST(BatchLine, FieldsAtEveryOffsetAgreeWithTheReference) {
  struct Base {
    unsigned radix;
    const char* prefix;
  };
  const Base bases[] = {{10, ""}, {16, "$"}, {16, "0X"}, {16, "x"}, {8, "&"}, {2, "%"}};
  const std::uint64_t magnitudes[] = {0x7FFFFFFF,  0x80000000, 0x80000001, 0xFFFFFFFF,
                                      0x100000000, 0xABCDEF,   0x1FFFF,    1};
  std::vector<std::string> fields;
  for (const Base& base : bases) {
    for (const std::uint64_t magnitude : magnitudes) {
      std::string digits;
      for (std::uint64_t m = magnitude; m != 0; m /= base.radix) {
        digits.insert(digits.begin(), "0123456789abcDEF"[m % base.radix]);
      }
      const std::size_t widths[] = {digits.size(), 15, 16, 17, 32, 33};
      for (const std::size_t width : widths) {
        if (width < digits.size()) continue;
        const std::string padded = std::string(width - digits.size(), '0') + digits;
        for (const char* sign : {"", "-", "+"}) fields.push_back(sign + (base.prefix + padded));
      }
    }
    fields.push_back(base.prefix);  // no digits
    fields.push_back(std::string("-") + base.prefix + "g");
  }
  long moves = 0, lines = 0;
  for (const std::string& odd : fields) {
    for (std::size_t place = 0; place < 6; ++place) {
      for (std::size_t offset = 0; offset < 80; ++offset) {
        // The field `offset` bytes in: after blanks when it is the first,
        // else after fields before it, the first of them widened.
        std::string line = place == 0 ? std::string(offset, ' ') : "";
        for (std::size_t f = 0; f < 6; ++f) {
          if (f > 0) line += offset % 4 == 0 ? " " : f % 2 != 0 ? " , " : "\t";
          if (f == 0 && place > 0) line += "-" + std::string(offset, '0') + "7";
          line += f == place ? odd : f == 0 && place > 0 ? "" : "1";
        }
        const std::unique_ptr<char[]> bytes(new char[line.size()]);
        std::memcpy(bytes.get(), line.data(), line.size());
        const std::string_view view(bytes.get(), line.size());
        const reference::Line want = reference::readLine(line);
        const MoveLine got = readMoveLine(view);
        SCOPED_TRACE(shown(line));
        ++lines;
        ASSERT_EQ(got.kind == LineKind::move, want.kind == reference::LineKind::move)
            << rejectionReason(got);
        if (got.kind != LineKind::move) continue;
        ++moves;
        const std::int32_t values[] = {got.startPoint.x, got.startPoint.y, got.startPoint.z,
                                       got.endPoint.x,   got.endPoint.y,   got.endPoint.z};
        for (std::size_t i = 0; i < 6; ++i)
          ASSERT_EQ(values[i], want.coordinates[i]) << "field " << i + 1;
      }
    }
  }
  // Both kinds are there in numbers.
  EXPECT_GT(moves, lines / 4);
  EXPECT_GT(lines - moves, lines / 8);
}

// Lines near the common form that has its own quick reading (six fields of
// digits, '-' first or not, one space or one comma
// between them): fields of 1 to 9 bytes, leading zeros, a '-' alone, in the
// middle or twice, other signs and prefixes, doubled or other separators
// and bytes below '-' in their place; lines from 11 bytes to past 53, and
// fields ending within the first word. readMoveLine and readMove against
// the plain reference reading.
TEST(BatchLine, NearlyPlainLinesAgreeWithTheReference) {
  const std::vector<std::string> oddFields = {"-",
                                              "--1",
                                              "1-2",
                                              "+1",
                                              "$1F",
                                              "0x1",
                                              "-0",
                                              "00",
                                              "1.5",
                                              "a",
                                              "7 ",
                                              "",
                                              "\x7F"
                                              "1",
                                              "1\xB0",
                                              "99999999999",
                                              "-2147483648"};
  const std::vector<std::string> oddSeparators = {"  ",   "\t", ", ",   " ,", ",,", "+",
                                                  "\xA0", "$",  "\x1F", "\r", "."};
  std::mt19937 random(20260101);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<std::size_t> width(1, 9);
  const auto pick = [&random](const std::vector<std::string>& from) -> const std::string& {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  long moves = 0;
  for (int n = 0; n < 200000; ++n) {
    std::string line;
    const int fields = percent(random) < 95 ? 6 : percent(random) < 50 ? 5 : 7;
    const int oddness = percent(random) < 60 ? 0 : 3;  // percent of odd pieces
    for (int f = 0; f < fields; ++f) {
      if (f > 0) {
        line += percent(random) < oddness ? pick(oddSeparators) : percent(random) < 80 ? " " : ",";
      }
      if (percent(random) < oddness) {
        line += pick(oddFields);
        continue;
      }
      // Mostly short fields, so that some lines fit in a word or two.
      std::size_t length = percent(random) < 30 ? width(random) % 3 + 1 : width(random);
      if (percent(random) < 50 && length > 1) {
        line += '-';
        --length;
      }
      for (std::size_t k = 0; k < length; ++k) {
        line += static_cast<char>('0' + (percent(random) < 10 ? 0 : digit(random)));
      }
    }
    const reference::Line want = reference::readLine(line);
    const MoveLine got = readMoveLine(line);
    Point start{-1, -1, -1}, end{-1, -1, -1};
    const bool quick = readMove(line, start, end);
    SCOPED_TRACE(shown(line));
    ASSERT_EQ(got.kind == LineKind::move, want.kind == reference::LineKind::move)
        << rejectionReason(got);
    ASSERT_EQ(quick, want.kind == reference::LineKind::move);
    // The one reading that also says what any other line is: what
    // readMoveLine says of it, reason and all.
    Point textStart{}, textEnd{};
    MoveText text{};
    MoveLine other{};
    ASSERT_EQ(readMoveText(line, textStart, textEnd, text, other), quick);
    if (want.kind != reference::LineKind::move) {
      ASSERT_EQ(other.kind == LineKind::blank, want.kind == reference::LineKind::blank);
      ASSERT_EQ(other.kind, got.kind);
      ASSERT_EQ(rejectionReason(other), rejectionReason(got));
      continue;
    }
    ++moves;
    const std::int32_t values[] = {got.startPoint.x, got.startPoint.y, got.startPoint.z,
                                   got.endPoint.x,   got.endPoint.y,   got.endPoint.z};
    const std::int32_t quickValues[] = {start.x, start.y, start.z, end.x, end.y, end.z};
    for (std::size_t i = 0; i < 6; ++i) {
      ASSERT_EQ(values[i], want.coordinates[i]) << "field " << i + 1;
      ASSERT_EQ(quickValues[i], want.coordinates[i]) << "field " << i + 1;
    }
  }
  // Enough of the lines are moves for the comparison to mean something.
  EXPECT_GT(moves, 50000);
}

// Lines of the quick form and near it with fields of every length up to
// twelve bytes: values at and past the 32-bit limits, texts that are and
// are not as the result line writes them (leading zeros, "-0"), odd bytes
// and separators now and then. Each line sits in a buffer of its own size,
// so that a read past it is caught by the sanitizers. readMoveText against
// the reference reading, its texts against the reference's copyable lines,
// and the lines written from them against lines built from std::to_string.
TEST(BatchLine, QuickFormTextsAgreeWithTheReference) {
  const std::int64_t edges[] = {0,          1,          9,          10,         99999999,
                                100000000,  999999999,  1000000000, 2147483646, 2147483647,
                                2147483648, 4294967295, 9999999999, 99999999999};
  const std::vector<std::string> oddPieces = {"+", "$", "\t", "  ", ",,", "x", "\x80", "-", "."};
  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<std::size_t> edge(0, std::size(edges) - 1);
  std::uniform_int_distribution<std::int64_t> any(-2147483648LL, 2147483647LL);
  std::uniform_int_distribution<std::int32_t> angle(-2, 362);
  const auto pick = [&random](const std::vector<std::string>& from) -> const std::string& {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  long copyable = 0, moves = 0;
  for (int n = 0; n < 200000; ++n) {
    std::string joined;
    const int fields = percent(random) < 97 ? 6 : 7;
    for (int f = 0; f < fields; ++f) {
      if (f > 0) joined += percent(random) < 2 ? pick(oddPieces) : percent(random) < 70 ? " " : ",";
      std::int64_t value = percent(random) < 50 ? any(random) : edges[edge(random)];
      if (percent(random) < 40) value = -value;
      std::string text = std::to_string(value < 0 ? -value : value);
      const int form = percent(random);
      if (form < 4) {
        text.insert(0, static_cast<std::size_t>(1 + form % 2), '0');  // leading zeros
      } else if (form < 5) {
        text = "0";  // "-0" when negative
      } else if (form < 7) {
        text += pick(oddPieces);
      }
      joined += (value < 0 ? "-" : "") + text;
    }
    const std::unique_ptr<char[]> bytes(new char[joined.size()]);
    std::memcpy(bytes.get(), joined.data(), joined.size());
    const std::string_view line(bytes.get(), joined.size());
    SCOPED_TRACE(shown(line));
    const reference::Line want = reference::readLine(line);
    Point start{}, end{};
    MoveText text{};
    const bool move = readMoveText(line, start, end, text);
    ASSERT_EQ(move, want.kind == reference::LineKind::move);
    const bool copy = reference::copyable(line, want);
    ASSERT_EQ(text.bytes != nullptr, copy);
    if (!move) continue;
    ++moves;
    const auto& c = want.coordinates;
    const std::int32_t got[] = {start.x, start.y, start.z, end.x, end.y, end.z};
    for (std::size_t i = 0; i < 6; ++i) ASSERT_EQ(got[i], c[i]) << "field " << i + 1;
    if (!copy) continue;
    ++copyable;
    ASSERT_EQ(text.bytes, line.data());
    ASSERT_EQ(text.ends[5], line.size());
    const std::int32_t uX = angle(random), uY = angle(random);
    const auto t = [&c](std::size_t k) { return std::to_string(c[k]); };
    const std::string plain = "[" + t(0) + "," + t(1) + "," + t(2) + "] => [" + t(3) + "," + t(4) +
                              "," + t(5) + "]: uX=" + std::to_string(uX) +
                              " uY=" + std::to_string(uY) + "\r\n";
    char out[kResultLineRoom];
    ASSERT_EQ(std::string(out, appendResultLineText(text, uX, uY, out)), plain);
  }
  // Enough of the lines are moves, and copyable ones, to mean something.
  EXPECT_GT(moves, 50000);
  EXPECT_GT(copyable, 30000);
}

// readMove leaves the points alone on a line that is not a move.
TEST(BatchLine, ReadMoveLeavesThePointsOfOtherLines) {
  for (const char* line : {"", "  ", "1 2 3 4 5", "1 2 3 4 5 x", "1 2 3 4 5 6\x01"}) {
    Point start{7, 8, 9}, end{10, 11, 12};
    EXPECT_FALSE(readMove(line, start, end)) << line;
    EXPECT_EQ(start.x + start.y + start.z + end.x + end.y + end.z, 57) << line;
  }
}

}  // namespace
}  // namespace angles::app
