// The one exception to "every byte belongs to a line": a UTF-8 byte-order
// mark (the encoding of U+FEFF) at the very start of an input is skipped,
// whether the input arrives in blocks (the mark may be split over several)
// or is read at any offset. Anywhere else its bytes are a line's, and
// reject it.
#ifndef ANGLES_STREAM_BYTE_ORDER_MARK_H
#define ANGLES_STREAM_BYTE_ORDER_MARK_H

#include <cstddef>
#include <cstring>

namespace angles::stream {

inline constexpr char kByteOrderMark[] = {'\xEF', '\xBB', '\xBF'};
inline constexpr std::size_t kByteOrderMarkSize = sizeof kByteOrderMark;

// How many bytes to skip at the start of an input whose first `size` bytes
// are all there: the whole mark, or nothing.
inline std::size_t leadingByteOrderMark(const char* bytes, std::size_t size) {
  return size >= kByteOrderMarkSize && std::memcmp(bytes, kByteOrderMark, kByteOrderMarkSize) == 0
             ? kByteOrderMarkSize
             : 0;
}

}  // namespace angles::stream

#endif  // ANGLES_STREAM_BYTE_ORDER_MARK_H
