// parseCoordinate against the reference reading of the syntax: the same
// acceptance and the same value for every byte string (up to 300 bytes, past
// the 255-byte limit). The argument path too: the text copied into a
// NUL-terminated buffer and bounded as the main routine bounds it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "angles/app/coordinate.h"
#include "reference_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const angles::app::CoordinateParse got = angles::app::parseCoordinate(text);
  const std::optional<std::int32_t> want = reference::parseCoordinate(text);
  if (got.accepted() != want.has_value()) std::abort();
  if (want && got.value != *want) std::abort();

  // As an argument: up to its first NUL, never read beyond the 256th byte
  // (the buffer is exactly as long as the bytes; AddressSanitizer watches).
  std::vector<char> argument(data, data + size);
  argument.push_back('\0');
  const std::string_view bounded = angles::app::boundedArgument(argument.data());
  const std::size_t length = std::strlen(argument.data());
  if (bounded.size() != (length > 255 ? 256 : length)) std::abort();
  if (angles::app::parseCoordinate(bounded).accepted() !=
      reference::parseCoordinate(std::string_view(argument.data(), length)).has_value()) {
    std::abort();
  }
  return 0;
}
