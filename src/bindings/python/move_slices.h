// Many moves over several threads: the rows cut into contiguous slices, one
// per thread, each computed by the C interface's angles_compute_many. Every
// move's angles are the same whatever the number of threads: the engine
// computes each move on its own, and its shared table holds one value per
// entry whichever thread fills it.
#ifndef ANGLES_BINDINGS_PYTHON_MOVE_SLICES_H
#define ANGLES_BINDINGS_PYTHON_MOVE_SLICES_H

#include <cstddef>
#include <cstdint>

namespace angles::python {

struct RowSpan {
  std::size_t begin;
  std::size_t end;
};

// Slice `index` of `parts` slices of `count` rows, in order and without gaps;
// the first count % parts slices hold one row more than the others.
RowSpan rowSlice(std::size_t count, std::size_t parts, std::size_t index);

// The angles of `count` moves (6 coordinates in, 2 angles out, as
// angles_compute_many takes them) on `threads` threads, the calling thread
// among them, so that threads == 1 starts none. Returns ANGLES_OK, or the
// status of the first slice that failed (its results are then incomplete).
// A thread that cannot be started throws std::system_error, after the ones
// already started have finished.
int computeOnThreads(const std::int32_t* coordinates, std::size_t count, std::int32_t* angles,
                     std::size_t threads);

}  // namespace angles::python

#endif  // ANGLES_BINDINGS_PYTHON_MOVE_SLICES_H
