// A numpy array of moves of any integer type, byte order and layout, read
// into the flat int32 form of the C interface, each value checked against
// the 32-bit range. Done here rather than with numpy's own casts and
// comparisons, which clear the calling thread's floating-point exception
// flags on the way (numpy checks them around its loops), and in one pass.
#ifndef ANGLES_BINDINGS_PYTHON_MOVE_ARRAY_H
#define ANGLES_BINDINGS_PYTHON_MOVE_ARRAY_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace angles::python {

// An array of shape (rows, 6) as numpy describes it.
struct MoveArrayView {
  const char* data;  // element [0, 0]
  std::size_t rows;
  std::ptrdiff_t rowStride;     // bytes, possibly negative or zero
  std::ptrdiff_t columnStride;  // bytes, possibly negative or zero
  bool isSigned;
  std::size_t itemSize;  // 1, 2, 4 or 8
  bool swapped;          // the other byte order than this machine's
};

// Whether the array is already the flat form: native int32, C-contiguous.
bool isFlatForm(const MoveArrayView& view);

// Where reading stopped, when it did. The value is kept as sign and
// magnitude (every int64 and uint64 fits) rather than as text: reading runs on
// worker threads, where nothing may allocate or throw.
struct MoveArrayOutcome {
  bool complete;
  std::size_t row;  // of the first value outside the 32-bit range
  std::size_t column;
  bool negative;
  std::uint64_t magnitude;
};

// That value in decimal.
std::string valueText(const MoveArrayOutcome& outcome);

// Reads rows [begin, end) row by row into out[6 * (end - begin)], stopping at
// the first value outside the 32-bit range (out is then partly written); the
// outcome's row counts from the array's first row, not from begin. An item
// size other than 1, 2, 4 or 8 reads nothing and reports row begin, column 0
// with the value 0; the caller checks the types it passes. Allocates nothing
// and throws nothing.
MoveArrayOutcome readMoveRows(const MoveArrayView& view, std::size_t begin, std::size_t end,
                              std::int32_t* out) noexcept;

}  // namespace angles::python

#endif  // ANGLES_BINDINGS_PYTHON_MOVE_ARRAY_H
