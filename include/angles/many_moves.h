// The angles of many moves in one call: the engine behind angles-batch and
// every binding that works on arrays.
//
// For every move it gives exactly what computeAngles gives. Planes whose
// unscaled differences both lie within +-181 (the small domain and the box
// around it) are looked up in a table of plane angles that directionAngle
// itself fills, one entry at a time, the first time an entry is needed; every
// other plane goes through directionAngle. The table is shared by all
// threads of the process and filled safely by whichever thread gets there
// first (each entry is one value that every thread would compute alike).
//
// Unlike the single-move functions, each call sets up its own environment:
// its moves run inside a FloatingPointScope, so a caller needs none and gets
// its control word and flags back. The scope opens at the first move that
// needs the unit; a call that the filled table serves whole runs no
// floating-point instruction and leaves the environment as it is. It
// allocates nothing, writes nothing but the results, and may be called from
// any number of threads at once. No 32-bit input can make it fail; should
// the unit ever raise a failure (the software model throws
// angles::Exception), nothing escapes: the results before the failing move
// are written, the rest are not, and the result says which move failed and
// how.
#ifndef ANGLES_MANY_MOVES_H
#define ANGLES_MANY_MOVES_H

#include <cstddef>
#include <cstdint>

#include "angles/direction_angles.h"
#include "angles/extended_math.h"

namespace angles {

struct Move {
  Point startPoint;
  Point endPoint;
};

// A numeric failure as the unit raised it: the class name and message of the
// angles::Exception (strings of static storage, as its report needs them),
// and the code address it was raised at (0 when unknown).
struct NumericFailure {
  const char* className;
  const char* message;
  std::uintptr_t raiseAddress;
};

// How far a call of computeMany got: the angles of moves 0 .. count-1 are
// written; when `failed`, move `count` raised `failure` and no later move
// was computed.
struct ManyResult {
  std::size_t count;
  bool failed;
  NumericFailure failure;
};

// results[i] = computeAngles(moves[i].startPoint, moves[i].endPoint) for
// every i < count. The two arrays must not overlap.
ManyResult computeMany(const Move* moves, std::size_t count, Angles* results) noexcept;

// The same on flat arrays, the form other languages hand over: move i is
// coordinates[6i .. 6i+5] = x1, y1, z1, x2, y2, z2, and its angles go to
// angles[2i] = uX, angles[2i+1] = uY.
ManyResult computeMany(const std::int32_t* coordinates, std::size_t count,
                       std::int32_t* angles) noexcept;

namespace detail {

// computeOne(i) for i = 0, 1, ... count-1, up to the first that raises an
// angles::Exception: the loop both forms of computeMany run, which turns a
// failure into the result that says where it happened.
template <typename ComputeOne>
ManyResult computeUntilFailure(std::size_t count, ComputeOne&& computeOne) noexcept {
  std::size_t i = 0;
  try {
    for (; i < count; ++i) computeOne(i);
  } catch (const Exception& failure) {
    return {i, true, {failure.className(), failure.message(), failure.raiseAddress()}};
  }
  return {count, false, {}};
}

}  // namespace detail

}  // namespace angles

#endif  // ANGLES_MANY_MOVES_H
