// The coordinate syntax: every row is one behaviour of the grammar or the
// value rules, hardest first where a limit is involved.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "angles/app/coordinate.h"
#include "reference_parser.h"

namespace angles::app {
namespace {

using O = ParseOutcome;

struct Row {
  std::string text;
  O outcome;
  std::int32_t value;
};

const std::string ones32(32, '1');

const std::vector<Row> kRows = {
    // bases, prefixes and signs
    {"12", O::accepted, 12},
    {"+5", O::accepted, 5},
    {"-0", O::accepted, 0},
    {"012", O::accepted, 12},  // a leading 0 is a digit, not an octal prefix
    {"0x1f", O::accepted, 31},
    {"0X1F", O::accepted, 31},
    {"x1F", O::accepted, 31},
    {"X1f", O::accepted, 31},
    {"$1F", O::accepted, 31},
    {"-0x10", O::accepted, -16},
    {"-x10", O::accepted, -16},
    {"-$10", O::accepted, -16},
    {"%101", O::accepted, 5},
    {"&17", O::accepted, 15},
    {"0", O::accepted, 0},
    {"0x0", O::accepted, 0},
    // base-10 limits depend on the sign
    {"2147483647", O::accepted, 2147483647},
    {"2147483648", O::outOfRange, 0},
    {"+2147483648", O::outOfRange, 0},
    {"-2147483648", O::accepted, INT32_MIN},
    {"-2147483649", O::outOfRange, 0},
    {"99999999999", O::outOfRange, 0},
    {"0000000000002147483647", O::accepted, 2147483647},  // leading zeros do not count
    // bases 2, 8, 16: 32 significant bits, the top one acting as the sign
    {"$FFFFFFFF", O::accepted, -1},
    {"0x00000000ffffffff", O::accepted, -1},
    {"&37777777777", O::accepted, -1},
    {"$80000000", O::accepted, INT32_MIN},
    {"-$80000000", O::accepted, INT32_MIN},
    {"-$FFFFFFFF", O::accepted, 1},
    {"-&37777777777", O::accepted, 1},
    {"$7FFFFFFF", O::accepted, 2147483647},
    {"$100000000", O::outOfRange, 0},
    {"&40000000000", O::outOfRange, 0},
    {"%" + ones32, O::accepted, -1},
    {"%" + ones32 + "1", O::outOfRange, 0},
    {"%0" + ones32, O::accepted, -1},
    // a character that is not a digit of the base
    {"1e5", O::badDigit, 0},
    {"1.0", O::badDigit, 0},
    {"12a", O::badDigit, 0},
    {"ff", O::badDigit, 0},
    {"0b1", O::badDigit, 0},
    {"&8", O::badDigit, 0},
    {"%2", O::badDigit, 0},
    {"$G", O::badDigit, 0},
    {"7 ", O::badDigit, 0},   // trailing blank
    {"- 7", O::badDigit, 0},  // blank between sign and digits
    {"+-7", O::badDigit, 0},  // two signs
    {"--7", O::badDigit, 0},
    {"$ 7", O::badDigit, 0},  // blank between prefix and digits
    {"\r7", O::badDigit, 0},  // CR, LF and other control bytes are not blanks
    {"\n7", O::badDigit, 0},
    {"\v7", O::badDigit, 0},
    {std::string("7\0", 2), O::badDigit, 0},
    {"\xB7"
     "7",
     O::badDigit, 0},  // a byte above 127 (negative as signed char)
    {"7\xFF", O::badDigit, 0},
    // no digit
    {"", O::noDigits, 0},
    {"  \t ", O::noDigits, 0},
    {"0x", O::noDigits, 0},
    {"$", O::noDigits, 0},
    {"x", O::noDigits, 0},
    {"%", O::noDigits, 0},
    {"&", O::noDigits, 0},
    {"+", O::noDigits, 0},
    {"-", O::noDigits, 0},
    {" -$", O::noDigits, 0},
    // a prefix only directly after the blanks and the sign, no sign after it
    {"00x1", O::badDigit, 0},
    {"$0x1", O::badDigit, 0},
    {"0x-1", O::badDigit, 0},
    {"$-1", O::badDigit, 0},
    {"$$1", O::badDigit, 0},
    // blanks
    {"  7", O::accepted, 7},
    {"\t\t-7", O::accepted, -7},
    {" \t+$a", O::accepted, 10},
};

TEST(ParseCoordinate, Table) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(testing::PrintToString(row.text));
    const CoordinateParse got = parseCoordinate(row.text);
    EXPECT_EQ(got.outcome, row.outcome);
    EXPECT_EQ(got.accepted(), row.outcome == O::accepted);
    if (got.accepted()) {
      EXPECT_EQ(got.value, row.value);
    }
  }
}

// The 255-byte limit counts everything: blanks, sign, prefix, leading zeros.
TEST(ParseCoordinate, LengthLimit) {
  struct LengthRow {
    std::string text;
    O outcome;
  };
  const LengthRow rows[] = {
      {std::string(254, '0') + "1", O::accepted},
      {std::string(255, '0') + "1", O::tooLong},
      {std::string(254, ' ') + "1", O::accepted},
      {std::string(255, ' ') + "1", O::tooLong},
      {"-$" + std::string(252, '0') + "1", O::accepted},
      {"-$" + std::string(253, '0') + "1", O::tooLong},
      {std::string(300, '!'), O::tooLong},  // rejected whatever it holds
  };
  for (const LengthRow& row : rows) {
    SCOPED_TRACE(row.text.size());
    EXPECT_EQ(parseCoordinate(row.text).outcome, row.outcome);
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
