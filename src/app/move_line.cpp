// The reading of a move line: the common form first (plain_move.h), which
// takes the commonest moves without a branch on their digits, then the
// general reader (any_line.h) for every other line; and the words of a
// rejection.
#include "angles/app/move_line.h"

#include <cstdint>
#include <cstring>

#include "src/app/any_line.h"
#include "src/app/plain_move.h"

namespace angles::app {

namespace {

constexpr std::size_t kShownFieldLength = 40;

std::string quoted(std::string_view text) {
  std::string out = "\"";
  if (text.size() > kShownFieldLength) {
    out.append(text.substr(0, kShownFieldLength));
    out += "...";
  } else {
    out.append(text);
  }
  out += '"';
  return out;
}

}  // namespace

MoveLine readMoveLine(std::string_view line) {
  plain::PlainMove m;
  if (plain::readPlainMove(line, m)) {
    const std::int32_t* v = m.values;
    return {LineKind::move,        {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, 0, 0, {},
            ParseOutcome::accepted};
  }
  return readAnyLine(line);
}

bool readMoveText(std::string_view line, Point& startPoint, Point& endPoint, MoveText& text,
                  MoveLine& other) {
  plain::PlainMove m;
  if (plain::readPlainMove(line, m)) {
    const std::int32_t* v = m.values;
    startPoint = {v[0], v[1], v[2]};
    endPoint = {v[3], v[4], v[5]};
    text.bytes = m.canonical ? line.data() : nullptr;
    std::memcpy(text.ends, m.ends, sizeof text.ends);
    return true;
  }
  text.bytes = nullptr;
  other = readAnyLine(line);
  if (other.kind != LineKind::move) return false;
  startPoint = other.startPoint;
  endPoint = other.endPoint;
  return true;
}

bool readMoveText(std::string_view line, Point& startPoint, Point& endPoint, MoveText& text) {
  MoveLine other;
  return readMoveText(line, startPoint, endPoint, text, other);
}

bool readMove(std::string_view line, Point& startPoint, Point& endPoint) {
  MoveText text;
  return readMoveText(line, startPoint, endPoint, text);
}

std::string rejectionReason(const MoveLine& line) {
  const std::string position = std::to_string(line.position);
  switch (line.kind) {
    case LineKind::tooLong:
      return "the line is longer than " + std::to_string(kMaxLineLength) + " bytes";
    case LineKind::oddByte: {
      static const char kHex[] = "0123456789ABCDEF";
      const std::string hex = {kHex[line.byte >> 4], kHex[line.byte & 0xFu]};
      return "byte 0x" + hex + " at column " + position + " is neither printable ASCII nor a tab";
    }
    case LineKind::fieldCount:
      return position + (line.position == 1 ? " field" : " fields") + " where 6 are expected";
    case LineKind::badField:
      if (line.field.empty()) return "field " + position + " is empty";
      if (line.parse == ParseOutcome::tooLong) {
        return "field " + position + " is longer than " + std::to_string(kMaxCoordinateLength) +
               " bytes";
      }
      if (line.parse == ParseOutcome::outOfRange) {
        return "field " + position + " " + quoted(line.field) + " is out of range";
      }
      return "field " + position + " " + quoted(line.field) + " is not a coordinate";
    case LineKind::move:
    case LineKind::blank:
      break;
  }
  return {};
}

}  // namespace angles::app
