// The two output formats: the result line and the report of an escaped failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "angles/app/csv_row.h"
#include "angles/app/failure_report.h"
#include "angles/app/result_line.h"
#include "collecting_output.h"

namespace angles::app {
namespace {

std::string reportOf(const char* className, const char* message, std::uintptr_t address,
                     const std::uintptr_t* frames, std::size_t count) {
  const FailureReport report = formatFailureReport(className, message, address, frames, count);
  return std::string(report.bytes, report.size);
}

std::string lineOf(Point a, Point b, std::int32_t uX, std::int32_t uY) {
  const ResultLine line = formatResultLine(a, b, uX, uY);
  return std::string(line.bytes, line.size);
}

TEST(FormatResultLine, Table) {
  struct Row {
    Point start, end;
    std::int32_t uX, uY;
    const char* want;
  };
  const Row rows[] = {
      {{0, 0, 0}, {3, 4, 0}, 45, 90, "[0,0,0] => [3,4,0]: uX=45 uY=90\r\n"},
      {{1, 2, 3}, {-1, 2, 7}, 0, 334, "[1,2,3] => [-1,2,7]: uX=0 uY=334\r\n"},
      {{-2147483647 - 1, 0, 0},
       {-2147483647 - 1, 0, 0},
       0,
       0,
       "[-2147483648,0,0] => [-2147483648,0,0]: uX=0 uY=0\r\n"},
      // the longest line: every number eleven characters
      {{INT32_MIN, INT32_MIN, INT32_MIN},
       {INT32_MIN, INT32_MIN, INT32_MIN},
       INT32_MIN,
       INT32_MIN,
       "[-2147483648,-2147483648,-2147483648] => [-2147483648,-2147483648,-2147483648]: "
       "uX=-2147483648 uY=-2147483648\r\n"},
      {{2147483647, 10, -10},
       {100, -9, 9},
       360,
       225,
       "[2147483647,10,-10] => [100,-9,9]: uX=360 uY=225\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.want);
    EXPECT_EQ(lineOf(row.start, row.end, row.uX, row.uY), row.want);
  }
}

// The digits are found eight at a time, in lanes of four, two and one: every
// value of each four-digit lane beside a few of the other, both sides of
// every multiple of 10^4, the step to ten digits and the ends of the range,
// each signed both ways, against the standard library's text.
TEST(FormatDecimal, AgreesWithToString) {
  std::vector<std::int64_t> magnitudes;
  for (std::int64_t four = 0; four < 10000; ++four) {
    for (const std::int64_t other : {0, 1, 838, 9999}) {
      magnitudes.push_back(other * 10000 + four);
      magnitudes.push_back(four * 10000 + other);
    }
  }
  for (const std::int64_t m : {99999999LL, 100000000LL, 100000001LL, 999999999LL, 1000000000LL,
                               1099999999LL, 2147483647LL, 2147483648LL}) {
    magnitudes.push_back(m);
  }
  char out[11];
  for (const std::int64_t m : magnitudes) {
    for (const std::int64_t value : {m, -m}) {
      if (value > INT32_MAX) continue;
      const std::size_t size = formatDecimal(static_cast<std::int32_t>(value), out);
      ASSERT_EQ(std::string(out, size), std::to_string(value));
    }
  }
}

// Straight into a buffer: the same bytes as formatResultLine and a CSV row
// of the same numbers, and nothing written past the room each promises;
// and so from the numbers' texts, joined by spaces or commas in a buffer of
// their own size (so that a read past them is caught by the sanitizers),
// copied instead of formatted.
TEST(AppendResultLine, SameBytesWithinItsRoom) {
  const std::int32_t samples[] = {
      0,  7,       -7,       10,       -99,        99,        100,        359,       360,      361,
      -1, 8388607, -8388608, 99999999, -100000000, 999999999, 1000000000, INT32_MAX, INT32_MIN};
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> any(0, std::size(samples) - 1);
  for (int n = 0; n < 2000; ++n) {
    std::int32_t c[8];
    for (std::int32_t& v : c) v = samples[any(random)];
    if (n == 0) {
      for (std::int32_t& v : c) v = INT32_MIN;  // the longest line and row
    }
    const Point a{c[0], c[1], c[2]}, b{c[3], c[4], c[5]};
    std::string csv;
    for (const std::int32_t v : c) csv += std::to_string(v) + ",";
    csv.back() = '\n';

    char buffer[256];
    std::memset(buffer, '#', sizeof buffer);
    char* end = appendResultLine(a, b, c[6], c[7], buffer);
    EXPECT_EQ(std::string(buffer + 0, end), lineOf(a, b, c[6], c[7]));
    EXPECT_EQ(std::string(buffer + kResultLineRoom, buffer + sizeof buffer),
              std::string(sizeof buffer - kResultLineRoom, '#'));

    std::memset(buffer, '#', sizeof buffer);
    end = appendCsvRow(a, b, {c[6], c[7]}, buffer);
    EXPECT_EQ(std::string(buffer + 0, end), csv);
    const CsvRow row = formatCsvRow(a, b, {c[6], c[7]});
    EXPECT_EQ(std::string(row.bytes, row.size), csv);
    EXPECT_EQ(std::string(buffer + kCsvRowRoom, buffer + sizeof buffer),
              std::string(sizeof buffer - kCsvRowRoom, '#'));

    std::string joined;
    MoveText text{};
    for (std::size_t k = 0; k < 6; ++k) {
      if (k > 0) joined += n % 3 == 0 ? ',' : ' ';
      joined += std::to_string(c[k]);
      text.ends[k] = static_cast<std::uint8_t>(joined.size());
    }
    const std::unique_ptr<char[]> line(new char[joined.size()]);
    std::memcpy(line.get(), joined.data(), joined.size());
    text.bytes = line.get();
    SCOPED_TRACE(joined);
    const auto t = [&c](int k) { return std::to_string(c[k]); };
    const std::string plain = "[" + t(0) + "," + t(1) + "," + t(2) + "] => [" + t(3) + "," + t(4) +
                              "," + t(5) + "]: uX=" + t(6) + " uY=" + t(7) + "\r\n";
    std::memset(buffer, '#', sizeof buffer);
    end = appendResultLineText(text, c[6], c[7], buffer);
    EXPECT_EQ(std::string(buffer + 0, end), plain);
    EXPECT_EQ(std::string(buffer + kResultLineRoom, buffer + sizeof buffer),
              std::string(sizeof buffer - kResultLineRoom, '#'));
    std::memset(buffer, '#', sizeof buffer);
    end = appendCsvRowText(text, {c[6], c[7]}, buffer);
    EXPECT_EQ(std::string(buffer + 0, end), csv);
    EXPECT_EQ(std::string(buffer + kCsvRowRoom, buffer + sizeof buffer),
              std::string(sizeof buffer - kCsvRowRoom, '#'));
  }
}

// Every angle the computation gives, and those just outside, as either
// angle: each is looked up with the text after it, so each has its own
// bytes to get right, in both writers.
TEST(AppendResultLine, EveryAngleAsEitherAngle) {
  const std::string joined = "1 -22 333 -4444 55555 -666666";
  MoveText text{joined.data(), {1, 5, 9, 15, 21, 29}};
  for (std::int32_t a = -1; a <= 361; ++a) {
    const std::int32_t b = (a * 7 + 3) % 361;  // each angle also beside another
    for (const auto& [uX, uY] : {std::pair{a, b}, std::pair{b, a}}) {
      const std::string want = "[1,-22,333] => [-4444,55555,-666666]: uX=" + std::to_string(uX) +
                               " uY=" + std::to_string(uY) + "\r\n";
      SCOPED_TRACE(want);
      char buffer[256];
      std::memset(buffer, '#', sizeof buffer);
      char* end = appendResultLine({1, -22, 333}, {-4444, 55555, -666666}, uX, uY, buffer);
      EXPECT_EQ(std::string(buffer + 0, end), want);
      EXPECT_EQ(std::string(buffer + kResultLineRoom, buffer + sizeof buffer),
                std::string(sizeof buffer - kResultLineRoom, '#'));
      std::memset(buffer, '#', sizeof buffer);
      end = appendResultLineText(text, uX, uY, buffer);
      EXPECT_EQ(std::string(buffer + 0, end), want);
    }
  }
}

TEST(WriteResultLine, HandsTheWholeLineToTheOutputOnce) {
  CollectingOutput out;
  const WriteResult result = writeResultLine({0, 0, 0}, {1, 1, 1}, 44, 44, out);
  EXPECT_EQ(result.outcome, WriteOutcome::written);
  EXPECT_EQ(out.bytes, "[0,0,0] => [1,1,1]: uX=44 uY=44\r\n");
  EXPECT_EQ(out.writes, 1u);
}

// What the write gave is handed back, for the caller to judge.
TEST(WriteResultLine, ReturnsTheWritesOutcome) {
  CollectingOutput out;
  out.acceptWrites = 0;
  out.refusal = {WriteOutcome::brokenPipe, {}};
  EXPECT_EQ(writeResultLine({0, 0, 0}, {1, 1, 1}, 44, 44, out).outcome, WriteOutcome::brokenPipe);
  EXPECT_EQ(out.bytes, "");
}

TEST(FormatFailureReport, Layout) {
  EXPECT_EQ(reportOf("einvalidargument", "Invalid argument", 0x4012AB, nullptr, 0),
            "An unhandled exception occurred at $004012AB :\r\n"
            "einvalidargument : Invalid argument\r\n"
            "  $004012AB\r\n"
            "\r\n");
  const std::uintptr_t frames[] = {0xDEADBEEF, 0x10};
  EXPECT_EQ(reportOf("EInvalidOp", "Invalid floating point operation", 0xABCDEF01, frames, 2),
            "An unhandled exception occurred at $ABCDEF01 :\r\n"
            "EInvalidOp : Invalid floating point operation\r\n"
            "  $ABCDEF01\r\n"
            "  $DEADBEEF\r\n"
            "  $00000010\r\n"
            "\r\n");
}

TEST(FormatFailureReport, AtMostSixteenFrames) {
  std::uintptr_t frames[20];
  for (std::uintptr_t& f : frames) f = 1;
  const std::string report = reportOf("E", "m", 2, frames, 20);
  std::size_t frameLines = 0;
  for (std::size_t at = report.find("  $00000001\r\n"); at != std::string::npos;
       at = report.find("  $00000001\r\n", at + 1)) {
    ++frameLines;
  }
  EXPECT_EQ(frameLines, 16u);
}

// An absurdly long class name or message is cut, and the report still ends
// with its address lines and the empty line.
TEST(FormatFailureReport, LongTextsAreCutNotOverrun) {
  const std::string huge(5000, 'M');
  std::uintptr_t frames[16];
  for (std::uintptr_t& f : frames) f = 0xFFFFFFFF;
  const std::string report = reportOf(huge.c_str(), huge.c_str(), 0xABC, frames, 16);
  EXPECT_LE(report.size(), sizeof(FailureReport::bytes));
  const std::string tail = "  $00000ABC\r\n" + [] {
    std::string lines;
    for (int i = 0; i < 16; ++i) lines += "  $FFFFFFFF\r\n";
    return lines;
  }() + "\r\n";
  ASSERT_GE(report.size(), tail.size());
  EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
}

}  // namespace
}  // namespace angles::app
