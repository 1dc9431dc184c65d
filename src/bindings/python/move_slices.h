// Many moves over several threads, in slices: the rows are cut into slices
// of kSliceRows, and the slices into one run of neighbouring slices for each
// thread, which takes its own run's slices in order, then what is left of
// the others' (move_slices.cpp says why), computing each slice with the C
// interface's angles_compute_many. Every
// move's angles are the same whatever the number of threads and whichever
// thread takes a slice: the engine computes each move on its own, and its
// shared table holds one value per entry whichever thread fills it.
//
// Between two of its slices the calling thread asks whether to stop (the
// module: whether a signal's handler raised), so a long call ends within a
// slice's time of being asked to, on every thread.
#ifndef ANGLES_BINDINGS_PYTHON_MOVE_SLICES_H
#define ANGLES_BINDINGS_PYTHON_MOVE_SLICES_H

#include <cstddef>
#include <cstdint>

#include "move_array.h"

namespace angles::python {

// Rows of one slice: at some 300 ns a move at most (moves outside the
// engine's table), about 1.2 ms of one thread's work; at the table's 5 ns a
// move, still some 20 us, so that taking a slice costs nothing that shows.
inline constexpr std::size_t kSliceRows = 4096;

// Asked by the calling thread between its slices; requested() returns true
// to stop every thread after the slice it is on. Must not throw.
class StopRequest {
 public:
  virtual bool requested() noexcept = 0;

 protected:
  StopRequest() = default;
  StopRequest(const StopRequest&) = default;
  StopRequest& operator=(const StopRequest&) = default;
  StopRequest(StopRequest&&) = default;
  StopRequest& operator=(StopRequest&&) = default;
  ~StopRequest() = default;
};

enum class ManyEnd {
  done,        // every angle written
  outOfRange,  // a value outside the 32-bit range; nothing computed
  failed,      // a slice's angles_compute_many failed
  stopped,     // the stop request said so; the angles are incomplete
};

struct ManyOutcome {
  ManyEnd end;
  MoveArrayOutcome read;  // for outOfRange: the first such value, row by row
  int status;             // for failed: the first failing slice's status
};

// The angles of the view's rows into angles[2 * rows], on up to `threads`
// threads, the calling thread among them (threads == 1 starts none, nor do
// more threads start than there are slices). An array other than the flat
// form (native int32, C-contiguous) is read twice, one slice at a time into
// each thread's own buffer: first every value is checked, so that a value out
// of range leaves nothing computed, then each slice is read again and
// computed. A thread that cannot be started (std::thread's system_error, or
// no memory for its buffer) leaves the work to those that did start; only
// the calling thread's own buffer failing throws (std::bad_alloc).
ManyOutcome computeMoves(const MoveArrayView& view, std::int32_t* angles, std::size_t threads,
                         StopRequest& stop);

}  // namespace angles::python

#endif  // ANGLES_BINDINGS_PYTHON_MOVE_SLICES_H
