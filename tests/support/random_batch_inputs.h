// Random inputs of angles-batch and what a plain reference reading makes of
// them, for the tests of the stream and of the program alike: lines of every
// kind (moves in every syntax, rejected fields, odd bytes, separators, blank
// and overlong lines, every line end, a mark), and the output they must give.
#ifndef ANGLES_TESTS_RANDOM_BATCH_INPUTS_H
#define ANGLES_TESTS_RANDOM_BATCH_INPUTS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "angles/app/result_line.h"
#include "angles/direction_angles.h"
#include "angles/floating_point_scope.h"
#include "reference_batch.h"

namespace angles::app {

inline std::string resultLine(Point start, Point end) {
  FloatingPointScope fpu;
  const Angles a = computeAngles(start, end);
  const ResultLine line = formatResultLine(start, end, a.uX, a.uY);
  return {line.bytes, line.size};
}

inline const std::string kLine345 = "[0,0,0] => [3,4,0]: uX=45 uY=90\r\n";

// Random lines of every kind: moves in every syntax, rejected fields, odd
// bytes, separators, blank and overlong lines, every line end, a mark.
class RandomInputs {
 public:
  explicit RandomInputs(std::uint32_t seed) : random_(seed) {}

  int percent() { return percent_(random_); }

  std::string input(int lines) {
    std::string input = percent() < 20 ? "\xEF\xBB\xBF" : "";
    for (; lines > 0; --lines) {
      const int kind = percent();
      if (kind < 5) {
        input += std::string(4090 + static_cast<std::size_t>(percent() % 12), ' ') + "1 2 3 4 5 6";
      } else if (kind < 10) {
        input += " \t";
      } else {
        for (int k = percent() < 90 ? 6 : count_(random_); k > 0; --k) {
          input += pick(kFields);
          if (k > 1) input += percent() < 90 ? " " : pick(kSeparators);
        }
      }
      if (lines > 1 || percent() < 50) input += pick(kLineEnds);
    }
    return input;
  }

 private:
  const std::string& pick(const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random_)];
  }

  const std::vector<std::string> kFields = {"0",
                                            "7",
                                            "-1",
                                            "+12",
                                            "$1F",
                                            "x7",
                                            "0X10",
                                            "%101",
                                            "&17",
                                            "012",
                                            "-0",
                                            "181",
                                            "-$80000000",
                                            "$FFFFFFFF",
                                            "2147483647",
                                            "1.5",
                                            "",
                                            "+",
                                            "a",
                                            "\xFF",
                                            std::string("1\0", 2),
                                            std::string(300, '9')};
  const std::vector<std::string> kSeparators = {" ", "\t", ",", " , ", ",,", "\r"};
  const std::vector<std::string> kLineEnds = {"\n", "\r\n", "\r\n", "\n", "\r\r\n"};
  std::mt19937 random_;
  std::uniform_int_distribution<int> percent_{0, 99};
  std::uniform_int_distribution<int> count_{5, 7};
};

// What the reference reading makes of an input: the output, and how many
// lines it rejects.
struct Reference {
  std::string output;
  std::size_t rejected = 0;
};

inline Reference referenceOutput(const std::string& input, bool csv) {
  Reference want;
  want.output = csv ? "x1,y1,z1,x2,y2,z2,uX,uY\n" : "";
  for (const std::string& line : reference::linesOf(input)) {
    const reference::Line read = reference::readLine(line);
    if (read.kind == reference::LineKind::rejected) ++want.rejected;
    if (read.kind != reference::LineKind::move) {
      want.output += csv ? ",,,,,,,\n" : "\r\n";
      continue;
    }
    const auto& c = read.coordinates;
    const std::string result = resultLine({c[0], c[1], c[2]}, {c[3], c[4], c[5]});
    if (!csv) {
      want.output += result;
      continue;
    }
    // The CSV row holds the numbers of the result line, in its order.
    std::string row;
    for (const char ch : result) {
      if ((ch >= '0' && ch <= '9') || ch == '-') {
        row += ch;
      } else if (!row.empty() && row.back() != ',') {
        row += ',';
      }
    }
    row.back() = '\n';
    want.output += row;
  }
  return want;
}

inline std::size_t linesIn(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// `out` is whole copies of `line`, at least `atLeast` and fewer than `below`:
// the lines of an input of that line alone, up to a failure.
inline void expectCopiesOf(const std::string& out, const std::string& line, std::size_t atLeast,
                           std::size_t below) {
  EXPECT_EQ(out.size() % line.size(), 0u);
  EXPECT_GE(out.size() / line.size(), atLeast);
  EXPECT_LT(out.size() / line.size(), below);
  std::string whole;
  for (std::size_t i = 0; i < out.size() / line.size(); ++i) whole += line;
  EXPECT_TRUE(out == whole) << "not whole copies of the line";
}

}  // namespace angles::app

#endif  // ANGLES_TESTS_RANDOM_BATCH_INPUTS_H
