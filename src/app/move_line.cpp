// The reading of a move line: the common form first (plain_move.h), which
// takes the commonest moves without a branch on their digits, then the quick
// reader of every syntax (quick_move.h), then the general reader
// (any_line.h) for what neither decides, which says why a line is rejected;
// and the words of a rejection.
#include "angles/app/move_line.h"

#include <cstdint>
#include <cstring>

#include "src/app/any_line.h"
#include "src/app/decimal_text.h"
#include "src/app/plain_move.h"
#include "src/app/quick_move.h"

namespace angles::app {

namespace {

// Caps what a quoted field adds to a reason: 40 bytes, three dots and two quotes, 45 bytes at most
// however long the field is.
constexpr std::size_t kShownFieldLength = 40;

// Text put together in a buffer of kRejectionReasonRoom bytes.
class ReasonText {
 public:
  explicit ReasonText(char* out) : out_(out) {}
  // Neither this nor the number form checks the room left or writes a terminator: the buffer must
  // hold every piece, and size() alone says where the text ends.
  ReasonText& operator<<(std::string_view text) {
    std::memcpy(out_ + size_, text.data(), text.size());
    size_ += text.size();
    return *this;
  }
  ReasonText& operator<<(std::size_t number) {
    // appendCount writes at the current end and returns the new one, so its distance from out_ is
    // the new size.
    size_ = static_cast<std::size_t>(decimal::appendCount(number, out_ + size_) - out_);
    return *this;
  }
  // A field in quotes, up to kShownFieldLength bytes of it, then "...".
  ReasonText& quoted(std::string_view field) {
    *this << "\"";
    if (field.size() > kShownFieldLength) {
      *this << field.substr(0, kShownFieldLength) << "...";
    } else {
      *this << field;
    }
    return *this << "\"";
  }
  std::size_t size() const { return size_; }

 private:
  char* out_;
  std::size_t size_ = 0;
};

}  // namespace

// The plain reader may change the points before it fails, so they are used only when it succeeds;
// `text` is needed for the call and then dropped.
MoveLine readMoveLine(std::string_view line) {
  Point startPoint;
  Point endPoint;
  MoveText text;
  if (plain::readPlainMove(line, startPoint, endPoint, text)) {
    return {LineKind::move, startPoint, endPoint, 0, 0, {}, ParseOutcome::accepted};
  }
  std::int32_t v[kMoveFieldCount];
  if (quick::readQuickMove(line, v)) {
    return {LineKind::move,        {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, 0, 0, {},
            ParseOutcome::accepted};
  }
  return readAnyLine(line);
}

bool readMoveText(std::string_view line, Point& startPoint, Point& endPoint, MoveText& text,
                  MoveLine& other) {
  if (plain::readPlainMove(line, startPoint, endPoint, text)) return true;
  // A null `bytes` tells the caller that the line's own text can't stand in for its formatted
  // values; `ends` holds nothing to rely on then.
  text.bytes = nullptr;
  return readOtherMove(line, startPoint, endPoint, other);
}

// `other` is assigned only when the quick reader declines, so it describes this line after a false
// return, but not after every true one.
bool readOtherMove(std::string_view line, Point& startPoint, Point& endPoint, MoveLine& other) {
  std::int32_t v[kMoveFieldCount];
  if (quick::readQuickMove(line, v)) {
    startPoint = {v[0], v[1], v[2]};
    endPoint = {v[3], v[4], v[5]};
    return true;
  }
  other = readAnyLine(line);
  // A blank line ends here too, so false alone doesn't mean a rejection: other.kind tells them
  // apart.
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

// Returns the number of bytes written to `out`, with no NUL after them; a move or a blank line
// gives 0.
std::size_t writeRejectionReason(const MoveLine& line, char* out) {
  ReasonText text(out);
  switch (line.kind) {
    case LineKind::tooLong:
      text << "the line is longer than " << kMaxLineLength << " bytes";
      break;
    case LineKind::oddByte: {
      static const char kHex[] = "0123456789ABCDEF";
      // One digit for each half of the byte, so 7 is shown as 07; the array has no terminator,
      // hence the explicit length 2 below.
      const char hex[] = {kHex[line.byte >> 4], kHex[line.byte & 0xFu]};
      text << "byte 0x" << std::string_view(hex, 2) << " at column " << line.position
           << " is neither printable ASCII nor a tab";
      break;
    }
    case LineKind::fieldCount:
      // Here `position` is the number of fields found, not a column or a field's number as in the
      // other cases.
      text << line.position << (line.position == 1 ? " field" : " fields") << " where "
           << kMoveFieldCount << " are expected";
      break;
    case LineKind::badField:
      text << "field " << line.position;
      if (line.field.empty()) {
        text << " is empty";
      } else if (line.parse == ParseOutcome::tooLong) {
        text << " is longer than " << kMaxCoordinateLength << " bytes";
      } else {
        text << " ";
        text.quoted(line.field);
        text << (line.parse == ParseOutcome::outOfRange ? " is out of range"
                                                        : " is not a coordinate");
      }
      break;
    case LineKind::move:
    case LineKind::blank:
      break;
  }
  return text.size();
}

std::string rejectionReason(const MoveLine& line) {
  char reason[kRejectionReasonRoom];
  // The buffer is filled while the arguments are evaluated, before the string copies from it.
  return std::string(reason, writeRejectionReason(line, reason));
}

}  // namespace angles::app
