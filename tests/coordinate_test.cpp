// The coordinate syntax: the table of texts every suite reads
// (tests/data/coordinates.tsv), each case one behaviour of the grammar, the
// value rules or the length limit; then the bounded argument, and short and
// long texts against the reference parser.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "angles/app/coordinate.h"
#include "reference_parser.h"

namespace angles::app {
namespace {

using O = ParseOutcome;

// One case of tests/data/coordinates.tsv: a text and what it reads as.
struct Row {
  int line;  // in the file, for the failure's message
  std::string text;
  O outcome;
  std::int32_t value;  // when accepted
};

// A text field of the table: \\ a backslash, \xHH a byte, \( \) a group,
// \{N} the byte, escape or group before it N times in all.
bool decodeText(const std::string& field, std::string& out) {
  out.clear();
  std::size_t unit = std::string::npos;   // where the last unit begins in out
  std::size_t group = std::string::npos;  // where an open group begins
  for (std::size_t i = 0; i < field.size();) {
    if (field[i] != '\\') {
      unit = out.size();
      out += field[i++];
      continue;
    }
    const char kind = i + 1 < field.size() ? field[i + 1] : '\0';
    if (kind == '\\') {
      unit = out.size();
      out += '\\';
      i += 2;
    } else if (kind == 'x' && i + 3 < field.size() && std::isxdigit(field[i + 2]) != 0 &&
               std::isxdigit(field[i + 3]) != 0) {
      unit = out.size();
      out += static_cast<char>(std::stoi(field.substr(i + 2, 2), nullptr, 16));
      i += 4;
    } else if (kind == '(' && group == std::string::npos) {
      group = out.size();
      i += 2;
    } else if (kind == ')' && group != std::string::npos) {
      unit = group;
      group = std::string::npos;
      i += 2;
    } else if (kind == '{' && unit != std::string::npos) {
      const std::size_t close = field.find('}', i);
      if (close == std::string::npos || close == i + 2) return false;
      const std::string copy = out.substr(unit);
      for (long n = std::stol(field.substr(i + 2, close - i - 2)); n > 1; --n) out += copy;
      unit = std::string::npos;
      i = close + 1;
    } else {
      return false;
    }
  }
  return group == std::string::npos;
}

std::vector<Row> readTable() {
  static const std::map<std::string, O> kReasons = {{"too_long", O::tooLong},
                                                    {"no_digits", O::noDigits},
                                                    {"bad_digit", O::badDigit},
                                                    {"out_of_range", O::outOfRange}};
  std::ifstream in(ANGLES_COORDINATE_TABLE, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << ANGLES_COORDINATE_TABLE;
  std::vector<Row> rows;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    const std::size_t end = tab == std::string::npos ? tab : line.find('\t', tab + 1);
    Row row{number, {}, O::accepted, 0};
    const std::string outcome =
        tab == std::string::npos ? std::string() : line.substr(tab + 1, end - tab - 1);
    if (!decodeText(line.substr(0, tab), row.text) || outcome.empty()) {
      ADD_FAILURE() << ANGLES_COORDINATE_TABLE << ":" << number << ": a malformed case";
      continue;
    }
    const auto reason = kReasons.find(outcome);
    if (reason != kReasons.end()) {
      row.outcome = reason->second;
    } else {
      std::size_t used = 0;
      const long long value = std::stoll(outcome, &used);
      EXPECT_EQ(used, outcome.size()) << ANGLES_COORDINATE_TABLE << ":" << number;
      row.value = static_cast<std::int32_t>(value);
      EXPECT_EQ(row.value, value) << ANGLES_COORDINATE_TABLE << ":" << number;
    }
    rows.push_back(row);
  }
  return rows;
}

// Every case of the table, which the C interface's, the Python package's and
// the npm package's suites read too; the reference parser agrees with it.
TEST(ParseCoordinate, Table) {
  const std::vector<Row> rows = readTable();
  EXPECT_GT(rows.size(), 100u);
  for (const Row& row : rows) {
    SCOPED_TRACE("coordinates.tsv:" + std::to_string(row.line) + " " +
                 testing::PrintToString(row.text.substr(0, 40)));
    const CoordinateParse got = parseCoordinate(row.text);
    EXPECT_EQ(got.outcome, row.outcome);
    EXPECT_EQ(got.accepted(), row.outcome == O::accepted);
    if (got.accepted()) {
      EXPECT_EQ(got.value, row.value);
    }
    const std::optional<std::int32_t> want = reference::parseCoordinate(row.text);
    EXPECT_EQ(want.has_value(), row.outcome == O::accepted);
    if (want) {
      EXPECT_EQ(*want, row.value);
    }
  }
}

// An argument is bounded before it is parsed: a huge one must not be read
// beyond its 256th byte. Under the sanitizer build an over-read of the
// unterminated buffer below is a report, and so a failure.
TEST(ParseCoordinate, BoundedArgumentReadsNoFurther) {
  const std::string huge(128 * 1024, '1');
  const std::string_view view = boundedArgument(huge.c_str());
  EXPECT_EQ(view.size(), 256u);
  EXPECT_EQ(parseCoordinate(view).outcome, O::tooLong);

  std::vector<char> exact(256, '7');  // 256 bytes and no NUL anywhere
  EXPECT_EQ(boundedArgument(exact.data()).size(), 256u);

  const char shortText[] = "$1F";
  EXPECT_EQ(boundedArgument(shortText), "$1F");
  EXPECT_EQ(boundedArgument(""), "");
}

// Every text of up to four characters over an alphabet that reaches every
// rule (blanks, signs, each prefix, digits on either side of each base's
// limit, letters in and out of hex, a stray byte), against the reference.
TEST(ParseCoordinate, ShortTextsAgreeWithTheReference) {
  const std::string alphabet = std::string(" \t+-0179afgxX$%&.\r") + '\xB0';
  std::vector<std::string> texts = {""};
  for (std::size_t length = 1, begin = 0; length <= 4; ++length) {
    const std::size_t end = texts.size();
    for (std::size_t i = begin; i < end; ++i)
      for (const char c : alphabet) texts.push_back(texts[i] + c);
    begin = end;
  }
  for (const std::string& text : texts) {
    const CoordinateParse got = parseCoordinate(text);
    const std::optional<std::int32_t> want = reference::parseCoordinate(text);
    ASSERT_EQ(got.accepted(), want.has_value()) << testing::PrintToString(text);
    if (want) {
      ASSERT_EQ(got.value, *want) << testing::PrintToString(text);
    }
  }
}

// Long texts near each base's limit, against the reference.
TEST(ParseCoordinate, LimitsAgreeWithTheReference) {
  const char* bodies[] = {"2147483647", "2147483648",  "4294967295",  "4294967296", "FFFFFFFF",
                          "100000000",  "37777777777", "40000000000", "7FFFFFFF",   "80000000"};
  const char* heads[] = {"", "-", "+", "$", "-$", "0x", "-0x", "&", "-&", "%", " -000"};
  for (const char* head : heads) {
    for (const char* body : bodies) {
      const std::string text = std::string(head) + body;
      const std::optional<std::int32_t> want = reference::parseCoordinate(text);
      const CoordinateParse got = parseCoordinate(text);
      EXPECT_EQ(got.accepted(), want.has_value()) << text;
      if (want && got.accepted()) {
        EXPECT_EQ(got.value, *want) << text;
      }
    }
  }
  EXPECT_EQ(reference::parseCoordinate("%" + std::string(32, '1')), -1);
}

}  // namespace
}  // namespace angles::app
