// Reading a numpy array of moves of any integer type into int32.
#include "move_array.h"

#include <cstring>
#include <limits>

namespace angles::python {

namespace {

template <typename T>
T loadValue(const char* at, bool swapped) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, at, sizeof(T));
  if (swapped) {
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i) {
      const unsigned char kept = bytes[i];
      bytes[i] = bytes[sizeof(T) - 1 - i];
      bytes[sizeof(T) - 1 - i] = kept;
    }
  }
  T value{};
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

// An int8 value from its byte: read through the unsigned byte and extended
// by hand, since a signed char in arithmetic reads as a character misused.
struct SignedByte {
  std::uint8_t byte;
};

template <>
SignedByte loadValue<SignedByte>(const char* at, bool /*swapped*/) {
  SignedByte value{};
  std::memcpy(&value.byte, at, 1);
  return value;
}

std::int32_t widen(SignedByte value) {
  return static_cast<std::int32_t>(value.byte) - ((value.byte & 0x80u) != 0 ? 256 : 0);
}

template <typename T>
T widen(T value) {
  return value;
}

template <typename T>
bool fitsInt32(T value) {
  if constexpr (std::numeric_limits<T>::is_signed) {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
  } else {
    return value <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
  }
}

// The outcome for a value outside the 32-bit range. The magnitude of a
// negative value is taken in unsigned arithmetic, 0 - v modulo 2^64, which is
// exact for every int64 down to -2^63.
template <typename T>
MoveArrayOutcome outside(std::size_t row, std::size_t column, T value) {
  if constexpr (std::numeric_limits<T>::is_signed) {
    if (value < 0) {
      return {false, row, column, true, std::uint64_t{0} - static_cast<std::uint64_t>(value)};
    }
  }
  return {false, row, column, false, static_cast<std::uint64_t>(value)};
}

template <typename T>
MoveArrayOutcome readAs(const MoveArrayView& view, std::size_t begin, std::size_t end,
                        std::int32_t* out) {
  for (std::size_t row = begin; row < end; ++row) {
    const char* rowStart = view.data + static_cast<std::ptrdiff_t>(row) * view.rowStride;
    std::int32_t* rowOut = out + 6 * (row - begin);
    for (std::size_t column = 0; column < 6; ++column) {
      const auto value = widen(loadValue<T>(
          rowStart + static_cast<std::ptrdiff_t>(column) * view.columnStride, view.swapped));
      if (!fitsInt32(value)) return outside(row, column, value);
      rowOut[column] = static_cast<std::int32_t>(value);
    }
  }
  return {true, 0, 0, false, 0};
}

}  // namespace

std::string valueText(const MoveArrayOutcome& outcome) {
  return (outcome.negative ? "-" : "") + std::to_string(outcome.magnitude);
}

bool isFlatForm(const MoveArrayView& view) {
  return view.isSigned && view.itemSize == 4 && !view.swapped && view.columnStride == 4 &&
         (view.rows <= 1 || view.rowStride == 24);
}

MoveArrayOutcome readMoveRows(const MoveArrayView& view, std::size_t begin, std::size_t end,
                              std::int32_t* out) noexcept {
  switch (view.itemSize) {
    case 1:
      return view.isSigned ? readAs<SignedByte>(view, begin, end, out)
                           : readAs<std::uint8_t>(view, begin, end, out);
    case 2:
      return view.isSigned ? readAs<std::int16_t>(view, begin, end, out)
                           : readAs<std::uint16_t>(view, begin, end, out);
    case 4:
      return view.isSigned ? readAs<std::int32_t>(view, begin, end, out)
                           : readAs<std::uint32_t>(view, begin, end, out);
    case 8:
      return view.isSigned ? readAs<std::int64_t>(view, begin, end, out)
                           : readAs<std::uint64_t>(view, begin, end, out);
    default:
      return {false, begin, 0, false, 0};
  }
}

}  // namespace angles::python
