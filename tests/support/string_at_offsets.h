// Bytes in memory as the stream reads a regular file: at any offset, from
// any thread at once.
#ifndef ANGLES_TESTS_STRING_AT_OFFSETS_H
#define ANGLES_TESTS_STRING_AT_OFFSETS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "angles/stream/batch_chunk.h"

namespace reference {

class StringAtOffsets final : public angles::stream::PositionalInput {
 public:
  explicit StringAtOffsets(std::string_view bytes) : bytes_(bytes) {}
  bool readAt(std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got,
              std::string&) override {
    got = offset >= bytes_.size() ? 0
                                  : bytes_.copy(buffer, capacity, static_cast<std::size_t>(offset));
    return true;
  }

 private:
  std::string_view bytes_;
};

}  // namespace reference

#endif  // ANGLES_TESTS_STRING_AT_OFFSETS_H
