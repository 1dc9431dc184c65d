// The lines of a chunk, one at a time, for the conversion and the check
// alike: each line ends at its LF, and only a CR right before the LF is part
// of the line end; bytes after the last LF are one more line, the last of
// its input, which has no line end; a line longer than kMaxLineLength is
// overlong (its bytes are not looked at), and so is the chunk's trailing
// line whose bytes were not kept.
#ifndef ANGLES_STREAM_CHUNK_LINES_H
#define ANGLES_STREAM_CHUNK_LINES_H

#include <cstddef>
#include <cstring>
#include <string_view>

#include "angles/app/move_line.h"
#include "angles/stream/batch_chunk.h"

namespace angles::stream {

struct ChunkLine {
  std::string_view text;  // without its line end; empty for an overlong line
  bool overlong;
  bool first;  // the first line of its input
};

class ChunkLines {
 public:
  explicit ChunkLines(const ChunkInput& chunk)
      : at_(chunk.bytes),
        end_(chunk.bytes + chunk.size),
        overlongLeft_(chunk.trailingOverlong),
        firstLeft_(chunk.startsInput) {}

  // The next line; false when none is left.
  bool next(ChunkLine& line) {
    line.first = firstLeft_;
    firstLeft_ = false;
    if (at_ == end_) {
      line.text = {};
      line.overlong = overlongLeft_;
      overlongLeft_ = false;
      return line.overlong;
    }
    const void* found = std::memchr(at_, '\n', static_cast<std::size_t>(end_ - at_));
    const char* lineEnd = found == nullptr ? end_ : static_cast<const char*>(found);
    std::string_view text(at_, static_cast<std::size_t>(lineEnd - at_));
    at_ = found == nullptr ? end_ : lineEnd + 1;
    if (found != nullptr && !text.empty() && text.back() == '\r') text.remove_suffix(1);
    line.overlong = text.size() > app::kMaxLineLength;
    line.text = line.overlong ? std::string_view() : text;
    return true;
  }

  // For a reader that takes a line from its bytes itself (the check's quick
  // path): where the next line starts, the chunk's end, and that the line
  // has been taken up to `next` (the start of the line after it).
  const char* at() const { return at_; }
  const char* end() const { return end_; }
  void took(const char* next) {
    at_ = next;
    firstLeft_ = false;
  }

 private:
  const char* at_;
  const char* end_;
  bool overlongLeft_;
  bool firstLeft_;
};

}  // namespace angles::stream

#endif  // ANGLES_STREAM_CHUNK_LINES_H
