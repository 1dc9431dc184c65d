// Moves of every kind through the batch path: every move of a sample of the
// small domain's planes, written as a line of text in a syntax that changes
// from move to move, read by the stream of angles-batch, and compared with
// the library's angles for the same points in the result line. (The whole
// domain is the library's to check, once per arithmetic: domain_test and the
// domain dump. Here the question is whether every kind of move reaches it
// through the stream unchanged.) The output, as it comes, goes through a
// second stream that checks it (angles-batch --check).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "angles/app/result_line.h"
#include "angles/direction_angles.h"
#include "angles/stream/batch_stream.h"
#include "collecting_output.h"
#include "domain.h"
#include "test_fpu.h"

namespace angles::app {

using namespace angles::stream;
namespace {

void appendDigits(std::string& out, std::uint32_t value, unsigned base) {
  char digits[32];
  std::size_t first = sizeof digits;
  do {
    digits[--first] = "0123456789ABCDEF"[value % base];
    value /= base;
  } while (value != 0);
  out.append(digits + first, sizeof digits - first);
}

// One coordinate in the syntax numbered `syntax` (0..5).
void appendCoordinate(std::string& out, std::int32_t value, unsigned syntax) {
  const auto pattern = static_cast<std::uint32_t>(value);
  switch (syntax) {
    case 0:
      if (value < 0) out += '-';
      appendDigits(out, value < 0 ? 0u - pattern : pattern, 10);
      break;
    case 1:
      out += '$';
      appendDigits(out, pattern, 16);
      break;
    case 2:
      out += "-0x";
      appendDigits(out, 0u - pattern, 16);
      break;
    case 3:
      out += '%';
      appendDigits(out, pattern, 2);
      break;
    case 4:
      out += '&';
      appendDigits(out, pattern, 8);
      break;
    default:
      out += value < 0 ? "-" : "+";
      appendDigits(out, value < 0 ? 0u - pattern : pattern, 10);
      break;
  }
}

// The planes (the z difference c) of the sample; every (a, b) of each
// plane is taken. They hold every case of computeAngles: the right angles
// of the special cases (c = 0, -1, -2, -3 with |a|, |b| up to 181), the
// fold of uY at a = 0 and at a = 1 from c = -128 down, the closest inexact
// degree value (a = c = 26), the ends of the domain (|c| = 181, where only
// |a|, |b| <= 2 fit) and planes with positive c to mirror them.
constexpr int kPlanes[] = {-181, -180, -129, -128, -127, -26, -3, -2, -1, 0, 1, 2, 3, 26, 128, 181};

// The moves of a plane, counted from the domain's inequality alone (the
// walk below goes by domain::reach): the (a, c) planes in the domain,
// squared, since b ranges as a does.
long movesOfPlane(int c) {
  long planes = 0;
  for (int a = -domain::kMaxDifference; a <= domain::kMaxDifference; ++a) {
    if (a * a + c * c <= domain::kMaxSquare) ++planes;
  }
  return planes * planes;
}

// A conversion whose output, as it comes, is read back by a second stream
// that checks it on three jobs, as `angles-batch | angles-batch --check`
// would: every line must be read, agree, and the check must end with its
// all-agree status.
class ConvertedAndChecked {
 public:
  explicit ConvertedAndChecked(const BatchOptions& converting)
      : stream_(converting, output_, messages_), check_(checking(), report_, checkMessages_) {
    stream_.beginInput("domain");
    check_.beginInput("output");
  }

  // Feeds `input` to the conversion, and what it has written since (whole
  // blocks; the last part waits in the stream until it fills a block or the
  // run ends) to the check. That output is `written`.
  void feed(const std::string& input, std::string& written) {
    ASSERT_TRUE(stream_.feed(input.data(), input.size()));
    written.swap(output_.bytes);
    output_.bytes.clear();
    ASSERT_TRUE(check_.feed(written.data(), written.size()));
  }

  // Ends the conversion (with status 0 and no message) and gives the rest
  // of its output to the check too, as `written`; the check then has read
  // `lines` lines, all agreeing.
  void finish(long lines, std::string& written) {
    stream_.endInput();
    EXPECT_EQ(stream_.finish(), 0);
    EXPECT_EQ(messages_.bytes, "");
    written = output_.bytes;
    ASSERT_TRUE(check_.feed(written.data(), written.size()));
    check_.endInput();
    EXPECT_EQ(check_.finish(), kCheckAllAgree);
    EXPECT_EQ(report_.bytes, "");
    EXPECT_EQ(checkMessages_.bytes, "angles-batch: lines checked: " + std::to_string(lines) +
                                        ", differing: 0, not read: 0\n");
  }

 private:
  static BatchOptions checking() {
    BatchOptions options;
    options.check = true;
    options.jobs = 3;
    return options;
  }

  FloatingPointScope fpu_;
  CollectingOutput output_;
  CollectingOutput messages_;
  CollectingOutput report_;
  CollectingOutput checkMessages_;
  BatchStream stream_;
  BatchStream check_;
};

// The input of the plane c: appendLine(input, a, b, base) appends the line of each
// (a, b) that the domain holds with it, starting from `base`, a start point
// for each plane across the coordinate range.
template <class AppendLine>
void appendPlane(std::string& input, int c, AppendLine appendLine) {
  const int reach = domain::reach(c);
  const std::int32_t base = (c + domain::kMaxDifference) * 45000 - 8000000;
  input.clear();
  for (int a = -reach; a <= reach; ++a) {
    for (int b = -reach; b <= reach; ++b) appendLine(input, a, b, base);
  }
}

TEST(BatchDomain, EveryMoveOfTheSampledPlanesThroughTheStream) {
  ConvertedAndChecked run(BatchOptions{});
  std::string written;
  static const char* const kSeparators[] = {" ", ",", "\t", " , "};
  long moves = 0;
  long mismatches = 0;
  std::string input;
  std::string unwritten;  // the library's lines that the stream has not written yet
  long expectedMoves = 0;
  for (const int c : kPlanes) {
    expectedMoves += movesOfPlane(c);
    appendPlane(input, c, [&](std::string& text, int a, int b, std::int32_t base) {
      const Point start{base - a, -base, 77 + b};
      const Point end{base, -base + b, 77 + b + c};
      const std::int32_t coordinates[] = {start.x, start.y, start.z, end.x, end.y, end.z};
      const auto syntax = static_cast<unsigned>(moves);
      for (unsigned i = 0; i < 6; ++i) {
        if (i > 0) text += kSeparators[(syntax + i) % 4];
        appendCoordinate(text, coordinates[i], (syntax + i) % 6);
      }
      text += moves % 2 == 0 ? "\n" : "\r\n";
      const Angles angles = computeAngles(start, end);
      const ResultLine line = formatResultLine(start, end, angles.uX, angles.uY);
      unwritten.append(line.bytes, line.size);
      ++moves;
    });
    ASSERT_NO_FATAL_FAILURE(run.feed(input, written));
    if (unwritten.compare(0, written.size(), written) != 0 && ++mismatches <= 5) {
      ADD_FAILURE() << "c=" << c << ": the output differs from the library's result lines";
    }
    unwritten.erase(0, written.size());
  }
  run.finish(expectedMoves, written);
  EXPECT_EQ(written, unwritten);
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(moves, expectedMoves);
}

// Every move of the domain converted by the stream of angles-batch, and its
// output read back by a second stream that checks it: each of the domain's
// moves is checked once, none differs, none is left unread, and the check
// ends with its all-agree status.
TEST(BatchDomain, EveryMoveOfTheDomainConvertedAndChecked) {
  using domain::kMaxDifference;
  BatchOptions converting;
  converting.jobs = 3;
  ConvertedAndChecked run(converting);
  std::string written;
  long expectedMoves = 0;
  std::string input;
  for (int c = -kMaxDifference; c <= kMaxDifference; ++c) {
    expectedMoves += movesOfPlane(c);
    appendPlane(input, c, [c](std::string& text, int a, int b, std::int32_t base) {
      const std::int32_t coordinates[] = {base, -base, 77, base + a, -base + b, 77 + c};
      for (unsigned i = 0; i < 6; ++i) {
        if (i > 0) text += ' ';
        appendCoordinate(text, coordinates[i], 0);
      }
      text += '\n';
    });
    ASSERT_NO_FATAL_FAILURE(run.feed(input, written));
  }
  run.finish(expectedMoves, written);
}

}  // namespace
}  // namespace angles::app
