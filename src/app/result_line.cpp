#include "result_line.h"

namespace angles::app {

namespace {

class LineBuilder {
 public:
  explicit LineBuilder(ResultLine& line) : line_(line) { line_.size = 0; }

  void text(const char* s) {
    while (*s != '\0') line_.bytes[line_.size++] = *s++;
  }

  // Digits of the magnitude taken as unsigned, so -2147483648 needs no case.
  void point(Point p) {
    number(p.x);
    text(",");
    number(p.y);
    text(",");
    number(p.z);
  }

  void number(std::int32_t value) {
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
      line_.bytes[line_.size++] = '-';
      magnitude = 0u - magnitude;
    }
    char digits[10];
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) line_.bytes[line_.size++] = digits[--count];
  }

 private:
  ResultLine& line_;
};

}  // namespace

ResultLine formatResultLine(Point startPoint, Point endPoint, std::int32_t uX, std::int32_t uY) {
  ResultLine line{};
  LineBuilder b(line);
  b.text("[");
  b.point(startPoint);
  b.text("] => [");
  b.point(endPoint);
  b.text("]: uX=");
  b.number(uX);
  b.text(" uY=");
  b.number(uY);
  b.text("\r\n");
  return line;
}

void writeResultLine(Point startPoint, Point endPoint, std::int32_t uX, std::int32_t uY,
                     OutputSink out) {
  const ResultLine line = formatResultLine(startPoint, endPoint, uX, uY);
  out(line.bytes, line.size);
}

}  // namespace angles::app
