// The lines of a chunk, one at a time, for the conversion and the check
// alike: each line ends at its LF, and only a CR right before the LF is part
// of the line end; bytes after the last LF are one more line, the last of
// its input, which has no line end; a line longer than kMaxLineLength is
// overlong (its bytes are not looked at), and so is the chunk's trailing
// line whose bytes were not kept.
#ifndef ANGLES_STREAM_CHUNK_LINES_H
#define ANGLES_STREAM_CHUNK_LINES_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "angles/app/move_line.h"
#include "angles/stream/batch_chunk.h"
#include "src/app/line_blocks.h"
#include "src/app/plain_move.h"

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

// The same lines, found in one pass over the chunk that classes each byte
// once (line_blocks.h), a span of blocks at a time: the line ends and the
// marks of each line's bytes (plain_move.h) come from the same classes.
class MarkedChunkLines {
 public:
  explicit MarkedChunkLines(const ChunkInput& chunk)
      : at_(chunk.bytes),
        end_(chunk.bytes + chunk.size),
        span_(chunk.bytes),
        spanEnd_(chunk.bytes),
        overlongLeft_(chunk.trailingOverlong),
        firstLeft_(chunk.startsInput) {}

  // The next line, as ChunkLines gives it; `marked` tells whether `marks`
  // holds its bytes' marks. A line ends at the first byte from its start
  // that is no digit, separator or '-' (an "other" byte) when that byte is
  // its LF, or a CR before it: then all its bytes are of those classes, and
  // marked. A line with another odd byte has its end looked for from that
  // byte, and is not marked.
  bool next(ChunkLine& line, app::plain::LineMarks& marks, bool& marked) {
    line.first = firstLeft_;
    firstLeft_ = false;
    marked = false;
    if (at_ == end_) {
      line.text = {};
      line.overlong = overlongLeft_;
      overlongLeft_ = false;
      return line.overlong;
    }
    if (at_ >= spanEnd_) classifyFrom(at_);
    const char* stop = firstOther();
    if (stop == nullptr && spanEnd_ != end_ && span_ != at_) {
      classifyFrom(at_);  // the line runs past the span: a span of its own
      stop = firstOther();
    }
    const char* lineEnd = nullptr;  // of the text
    const char* next = nullptr;
    if (stop != nullptr && *stop == '\n') {
      lineEnd = stop;
      next = stop + 1;
      marked = true;
    } else if (stop != nullptr && *stop == '\r' && end_ - stop >= 2 && stop[1] == '\n') {
      lineEnd = stop;
      next = stop + 2;
      marked = true;
    } else if (stop == nullptr && spanEnd_ == end_) {
      lineEnd = end_;  // the unended last line, all of it classed
      next = end_;
      marked = true;
    } else {
      // An odd byte, or a line longer than a span (so longer than the
      // longest line) with none: its LF from there on.
      const char* from = stop != nullptr ? stop : spanEnd_;
      const void* found = std::memchr(from, '\n', static_cast<std::size_t>(end_ - from));
      lineEnd = found == nullptr ? end_ : static_cast<const char*>(found);
      next = found == nullptr ? end_ : lineEnd + 1;
      if (found != nullptr && lineEnd > at_ && lineEnd[-1] == '\r') --lineEnd;
    }
    const std::string_view text(at_, static_cast<std::size_t>(lineEnd - at_));
    if (marked) marks = marksAt(static_cast<std::size_t>(at_ - span_), text.size() > 64);
    at_ = next;
    line.overlong = text.size() > app::kMaxLineLength;
    line.text = line.overlong ? std::string_view() : text;
    return true;
  }

 private:
  static constexpr std::size_t kSpanBlocks = 64;
  static constexpr std::size_t kSpanBytes = 64 * kSpanBlocks;
  // Two words after the span's: the bits of a line's bytes from its first
  // on are taken from a word and the next, those from 64 on likewise.
  static constexpr std::size_t kWords = kSpanBlocks + 2;
  static_assert(kSpanBytes >= app::kMaxLineLength,
                "a line that runs past a span of its own is overlong");

  // Classes the bytes from `from` on, up to a span's worth or the chunk's
  // end. The last block, when the chunk ends inside it, is classed from a
  // copy: nothing past the chunk's end is read, and its bits are cleared.
  // Out of line: the loop over the blocks gets the vector registers to
  // itself, which the line loop around it would otherwise spill.
  ANGLES_NOINLINE void classifyFrom(const char* from) {
    const std::size_t size = std::min(kSpanBytes, static_cast<std::size_t>(end_ - from));
    span_ = from;
    spanEnd_ = from + size;
    const std::size_t whole = size / 64;
    for (std::size_t b = 0; b < whole; ++b) store(b, app::plain::classifyChunkBlock(from + 64 * b));
    std::size_t words = whole;
    if (const std::size_t rest = size % 64; rest != 0) {
      char copy[64];
      std::memcpy(copy, from + 64 * whole, rest);
      std::memset(copy + rest, 'x', 64 - rest);
      app::plain::ChunkBlockMarks marks = app::plain::classifyChunkBlock(copy);
      marks.others &= ~(~std::uint64_t{0} << rest);
      store(whole, marks);
      ++words;
    }
    for (; words < kWords; ++words) {
      store(words, app::plain::ChunkBlockMarks{0, 0, 0, 0});
    }
  }

  void store(std::size_t word, const app::plain::ChunkBlockMarks& marks) {
    separators_[word] = marks.separators;
    minus_[word] = marks.minus;
    zeros_[word] = marks.zeros;
    others_[word] = marks.others;
    special_[word] = marks.separators | marks.minus | marks.others;
  }

  // The first other byte from at_ on within the span, or null.
  const char* firstOther() const {
    const auto offset = static_cast<std::size_t>(at_ - span_);
    std::size_t word = offset / 64;
    std::uint64_t bits = others_[word] & (~std::uint64_t{0} << (offset % 64));
    const std::size_t words = (static_cast<std::size_t>(spanEnd_ - span_) + 63) / 64;
    while (bits == 0) {
      if (++word >= words) return nullptr;
      bits = others_[word];
    }
    return span_ + 64 * word + static_cast<std::size_t>(compiler::trailingZeros(bits));
  }

  // The 64 bits of `words` from bit `offset` on.
  static std::uint64_t bitsAt(const std::uint64_t* words, std::size_t offset) {
    const std::size_t word = offset / 64;
    const std::size_t shift = offset % 64;
    return (words[word] >> shift) | ((words[word + 1] << 1) << (63 - shift));
  }

  // A marked line has no other byte; one of 64 bytes or fewer has no bits
  // beyond them (readMarkedMove looks at none), which are then not gathered.
  app::plain::LineMarks marksAt(std::size_t offset, bool beyond) const {
    return {bitsAt(separators_, offset), bitsAt(minus_, offset), bitsAt(zeros_, offset), 0,
            beyond ? bitsAt(special_, offset + 64) : 0};
  }

  const char* at_;
  const char* end_;
  const char* span_;     // where the classed bytes start
  const char* spanEnd_;  // and end
  bool overlongLeft_;
  bool firstLeft_;
  std::uint64_t separators_[kWords];
  std::uint64_t minus_[kWords];
  std::uint64_t zeros_[kWords];
  std::uint64_t others_[kWords];
  std::uint64_t special_[kWords];  // separators, '-' and others
};

}  // namespace angles::stream

#endif  // ANGLES_STREAM_CHUNK_LINES_H
