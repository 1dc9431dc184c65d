// The same digits: random moves in every syntax, in-domain, widened and
// extreme, as lines through one run of angles-batch, and each move's six
// fields as the arguments of its own run of angles. Line N of the batch
// output must be what angles printed for move N, or an empty line where
// angles printed nothing.
//
//   batch_against_angles_test <angles> <angles-batch> [moves]     (default 3000)
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "process.h"

namespace {

std::string gAngles;
std::string gBatch;
int gMoves = 3000;

class MoveMaker {
 public:
  explicit MoveMaker(std::uint32_t seed) : random_(seed) {}

  // Six coordinate texts; a few of them rejected ones.
  std::vector<std::string> move() {
    std::int64_t start[3];
    std::int64_t difference[3];
    const int kind = percent();
    for (int i = 0; i < 3; ++i) {
      if (kind < 40) {  // in the small domain: differences up to 181, planes within it
        start[i] = uniform(-8388608, 8388607);
        difference[i] = uniform(-104, 104);
      } else if (kind < 70) {  // widened: differences beyond the domain
        start[i] = uniform(-100000, 100000);
        difference[i] = uniform(-2000000, 2000000);
      } else if (kind < 85) {  // extreme: the ends of the 32-bit range
        static const std::int64_t kEdges[] = {-2147483648LL, -2147483647LL, -1, 0, 1,
                                              2147483646LL,  2147483647LL};
        start[i] = kEdges[uniform(0, 6)];
        difference[i] = kEdges[uniform(0, 6)] - start[i];
      } else {  // anywhere in 32 bits
        start[i] = uniform(-2147483648LL, 2147483647LL);
        difference[i] = uniform(-2147483648LL, 2147483647LL) - start[i];
      }
    }
    std::vector<std::string> fields;
    for (int i = 0; i < 3; ++i) fields.push_back(text(start[i]));
    for (int i = 0; i < 3; ++i) {
      const std::int64_t end = start[i] + difference[i];
      fields.push_back(text(end < -2147483648LL || end > 2147483647LL ? start[i] : end));
    }
    if (percent() < 5) {
      static const char* const kRejected[] = {
          "1.5", "2147483648", "-2147483649", "$100000000", "%", "&8", "0x", "1e5", "12a", "$-1"};
      fields[static_cast<std::size_t>(uniform(0, 5))] = kRejected[uniform(0, 9)];
    }
    if (percent() < 1) fields[0] = std::string(256, '0');  // one byte past the bound
    return fields;
  }

  // A separator between fields of a line.
  std::string separator() {
    static const char* const kSeparators[] = {" ", "\t", "  ", ",", ", ", " , ", "\t,"};
    return kSeparators[uniform(0, 6)];
  }

  int percent() { return static_cast<int>(uniform(0, 99)); }

 private:
  std::int64_t uniform(std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random_);
  }

  static std::string digits(std::uint64_t value, unsigned base, bool upper) {
    const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    do {
      out.insert(out.begin(), symbols[value % base]);
      value /= base;
    } while (value != 0);
    return out;
  }

  // The value in a random syntax of the coordinate grammar.
  std::string text(std::int64_t value) {
    std::string out;
    const int blanks = percent() < 10 ? static_cast<int>(uniform(1, 3)) : 0;
    for (int i = 0; i < blanks; ++i) out += percent() < 50 ? ' ' : '\t';
    const std::string zeros(percent() < 10 ? static_cast<std::size_t>(uniform(1, 4)) : 0, '0');
    const auto pattern = static_cast<std::uint32_t>(value);
    const int syntax = static_cast<int>(uniform(0, 9));
    if (syntax < 4) {  // decimal
      if (value >= 0 && percent() < 30) out += '+';
      if (value < 0) out += '-';
      out += zeros + digits(static_cast<std::uint64_t>(value < 0 ? -value : value), 10, false);
      return out;
    }
    static const char* const kHex[] = {"$", "x", "X", "0x", "0X"};
    static const char* const kPrefixes[] = {"%", "&"};
    const char* prefix = syntax < 8 ? kHex[uniform(0, 4)] : kPrefixes[syntax - 8];
    const unsigned base = syntax < 8 ? 16 : syntax == 8 ? 2 : 8;
    // The pattern itself, or "-" and the pattern of its negation.
    if (percent() < 30) {
      out += std::string("-") + prefix + zeros + digits(0u - pattern, base, percent() < 50);
    } else {
      if (percent() < 10) out += '+';
      out += prefix + zeros + digits(pattern, base, percent() < 50);
    }
    return out;
  }

  std::mt19937_64 random_;
};

TEST(BatchAgainstAngles, SameLinesAsOneRunPerMove) {
  const int moveCount = gMoves;
  MoveMaker maker(20261222);
  std::vector<std::vector<std::string>> moves;
  std::string input;
  for (int n = 0; n < moveCount; ++n) {
    moves.push_back(maker.move());
    if (maker.percent() < 10) input += "  ";
    for (std::size_t i = 0; i < 6; ++i) input += (i > 0 ? maker.separator() : "") + moves.back()[i];
    if (maker.percent() < 10) input += " \t";
    input += maker.percent() < 50 ? "\n" : "\r\n";
  }
  char path[] = "/tmp/angles-batch-moves.XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  std::ofstream(path, std::ios::binary) << input;
  const testprocess::Result batch = testprocess::run({gBatch}, {path});
  std::remove(path);
  ASSERT_EQ(batch.signal, 0);

  std::size_t at = 0;
  int results = 0;
  for (int n = 0; n < moveCount; ++n) {
    const testprocess::Result single =
        testprocess::run({gAngles}, moves[static_cast<std::size_t>(n)]);
    ASSERT_EQ(single.exitStatus, 0);
    const std::size_t end = batch.standardOutput.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "output ends before line " << n + 1;
    const std::string line = batch.standardOutput.substr(at, end + 2 - at);
    at = end + 2;
    const std::string expected = single.standardOutput.empty() ? "\r\n" : single.standardOutput;
    if (!single.standardOutput.empty()) ++results;
    ASSERT_EQ(line, expected) << "line " << n + 1 << ": "
                              << testing::PrintToString(moves[static_cast<std::size_t>(n)]);
  }
  EXPECT_EQ(at, batch.standardOutput.size());
  // Most moves give a result; the rest are rejected, with status 1.
  EXPECT_GT(results, moveCount * 9 / 10);
  EXPECT_LT(results, moveCount);
  EXPECT_EQ(batch.exitStatus, 1);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: batch_against_angles_test <angles> <angles-batch> [moves]\n");
    return 2;
  }
  gAngles = argv[1];
  gBatch = argv[2];
  if (argc == 4) gMoves = std::atoi(argv[3]);
  return RUN_ALL_TESTS();
}
