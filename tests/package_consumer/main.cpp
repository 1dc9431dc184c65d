// A consumer of the installed C++ library, through its public headers only:
// the computation, the text layer and the many-lines stream.
#include <cstdio>
#include <cstring>
#include <string>

#include <angles/app/coordinate.h>
#include <angles/app/output.h>
#include <angles/app/result_line.h>
#include <angles/direction_angles.h>
#include <angles/floating_point_scope.h>
#include <angles/many_moves.h>
#include <angles/stream/batch_stream.h>

namespace {

// Output that keeps its bytes.
class StringOutput final : public angles::app::ByteOutput {
 public:
  angles::app::WriteResult write(const char* bytes, std::size_t size) override {
    text.append(bytes, size);
    return {angles::app::WriteOutcome::written, {}};
  }
  std::string text;
};

bool computes() {
  angles::Angles a{};
  {
    // The library's environment for this computation only: the consumer's
    // own control word is back when the scope ends.
    angles::FloatingPointScope scope;
    a = angles::computeAngles({0, 0, 0}, {3, 4, 0});
  }
  std::printf("uX=%d uY=%d\n", static_cast<int>(a.uX), static_cast<int>(a.uY));
  // The many-moves engine sets up its own environment.
  const angles::Move moves[] = {{{0, 0, 0}, {3, 4, 0}}, {{0, 0, 0}, {-1, -1, 52}}};
  angles::Angles many[2] = {};
  const angles::ManyResult done = angles::computeMany(moves, 2, many);
  return a.uX == 45 && a.uY == 90 && done.count == 2 && !done.failed && many[0].uX == 45 &&
         many[0].uY == 90 && many[1].uX == 180 && many[1].uY == 360;
}

// The coordinate grammar and the result line.
bool writesText() {
  const angles::app::CoordinateParse hex = angles::app::parseCoordinate("$FFFFFFFF");
  const angles::app::CoordinateParse bad = angles::app::parseCoordinate("1.5");
  const angles::app::ResultLine line = angles::app::formatResultLine({0, 0, 0}, {3, 4, 0}, 45, 90);
  const char expected[] = "[0,0,0] => [3,4,0]: uX=45 uY=90\r\n";
  return hex.accepted() && hex.value == -1 && !bad.accepted() && line.size == sizeof expected - 1 &&
         std::memcmp(line.bytes, expected, line.size) == 0;
}

// Lines in, result lines out, a rejected line as an empty line and a message.
bool convertsLines() {
  StringOutput output;
  StringOutput messages;
  angles::stream::BatchStream stream(angles::stream::BatchOptions{}, output, messages);
  stream.beginInput("-");
  const char input[] = "0 0 0 3 4 0\nnot a move\n0,0,0,-1,-1,52";
  stream.feed(input, sizeof input - 1);
  stream.endInput();
  const int status = stream.finish();
  return status == 1 &&
         output.text ==
             "[0,0,0] => [3,4,0]: uX=45 uY=90\r\n\r\n"
             "[0,0,0] => [-1,-1,52]: uX=180 uY=360\r\n" &&
         messages.text.find(":2:") != std::string::npos;
}

}  // namespace

int main() {
  const bool computed = computes();
  const bool wrote = writesText();
  const bool converted = convertsLines();
  if (!wrote) std::puts("the text layer gave other bytes");
  if (!converted) std::puts("the stream gave other bytes");
  return computed && wrote && converted ? 0 : 1;
}
