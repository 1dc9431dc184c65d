#include "app/result_line.h"

#include <cstring>

namespace angles::app {

namespace {

class LineBuilder {
 public:
  explicit LineBuilder(ResultLine& line) : line_(line) { line_.size = 0; }

  template <std::size_t N>
  void text(const char (&s)[N]) {
    std::memcpy(line_.bytes + line_.size, s, N - 1);
    line_.size += N - 1;
  }

  void point(Point p) {
    number(p.x);
    text(",");
    number(p.y);
    text(",");
    number(p.z);
  }

  void number(std::int32_t value) { line_.size += formatDecimal(value, line_.bytes + line_.size); }

 private:
  ResultLine& line_;
};

}  // namespace

// Digits of the magnitude taken as unsigned, so -2147483648 needs no case;
// two at a time from a table of the hundred pairs, written from the right
// once the length is known.
std::size_t formatDecimal(std::int32_t value, char* out) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // The sign without a branch: in a stream of moves it goes either way as
  // often, and a mispredicted branch costs more than the byte. The '-' is
  // always written and counted only for a negative value.
  const auto pattern = static_cast<std::uint32_t>(value);
  const std::uint32_t sign = pattern >> 31;           // 1 for a negative value
  const std::uint32_t flip = 0u - sign;               // all ones for a negative value
  std::uint32_t magnitude = (pattern ^ flip) + sign;  // two's-complement negation
  out[0] = '-';
  std::size_t size = sign;
  // The length by independent comparisons, not by a chain of divisions.
  static constexpr std::uint32_t kPowers[] = {10,      100,      1000,      10000,     100000,
                                              1000000, 10000000, 100000000, 1000000000};
  std::size_t digits = 1;
  for (const std::uint32_t power : kPowers) digits += magnitude >= power ? 1 : 0;
  size += digits;
  char* at = out + size;
  while (magnitude >= 100) {
    const std::size_t pair = std::size_t{magnitude % 100} * 2;
    magnitude /= 100;
    *--at = kPairs[pair + 1];
    *--at = kPairs[pair];
  }
  if (magnitude >= 10) {
    const std::size_t pair = std::size_t{magnitude} * 2;
    *--at = kPairs[pair + 1];
    *--at = kPairs[pair];
  } else {
    *--at = static_cast<char>('0' + magnitude);
  }
  return size;
}

ResultLine formatResultLine(Point startPoint, Point endPoint, std::int32_t uX, std::int32_t uY) {
  ResultLine line;  // the bytes past `size` are never read, so not cleared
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

WriteResult writeResultLine(Point startPoint, Point endPoint, std::int32_t uX, std::int32_t uY,
                            ByteOutput& out) {
  const ResultLine line = formatResultLine(startPoint, endPoint, uX, uY);
  return out.write(line.bytes, line.size);
}

}  // namespace angles::app
