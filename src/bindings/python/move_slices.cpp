// The rows of a compute_many call cut into slices, shared out over threads.
#include "move_slices.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "angles/angles.h"

namespace angles::python {

namespace {

// One slice's moves read into the flat form.
using SliceBuffer = std::unique_ptr<std::int32_t[]>;

SliceBuffer newSliceBuffer() { return SliceBuffer(new std::int32_t[6 * kSliceRows]); }

// One pass over every slice: checking the values (angles == nullptr) or
// computing the angles.
//
// The slices are cut into as many shares of neighbouring slices as there are
// threads, and each thread works through its own share first, in order, then
// helps with the others' (from where their owners are), so that a thread that
// could not start leaves no share undone. Each thread thus writes a run of
// the result of its own: the result is new memory, which the kernel clears a
// page (with numpy's large arrays, a 2 MiB page) at the first write, and
// threads taking neighbouring slices in turn would wait on each other at
// every such page.
//
// A slice that fails stops the work past it only: every slice before it is
// still run, whoever takes it, so the failure kept, the one with the lowest
// slice, is the first one row by row, whatever the threads' timing.
class Pass {
 public:
  static constexpr std::size_t kMaxShares = 256;

  Pass(const MoveArrayView& view, std::int32_t* angles, std::size_t shares)
      : view_(view), angles_(angles), slices_((view.rows + kSliceRows - 1) / kSliceRows) {
    shares_ = std::max<std::size_t>(std::min({shares, kMaxShares, slices_}), 1);
    for (std::size_t i = 0; i < shares_; ++i) next_[i].store(firstSlice(i));
  }

  // Where one thread stands: the share it is taking slices from, and how
  // many shares it has finished with.
  struct Place {
    std::size_t share;
    std::size_t finished;
  };

  // Takes the next slice and runs it; false when none was left to take or
  // the pass has stopped.
  bool runNext(Place& place, std::int32_t* buffer) noexcept {
    for (; place.finished < shares_; ++place.finished) {
      if (stopped_.load(std::memory_order_relaxed)) return false;
      const std::size_t share = place.share % shares_;
      const std::size_t slice = next_[share].fetch_add(1, std::memory_order_relaxed);
      if (slice < firstSlice(share + 1)) {
        if (slice < failedSlice_.load(std::memory_order_relaxed)) runSlice(slice, buffer);
        return true;
      }
      ++place.share;
    }
    return false;
  }

  void runAll(Place place, std::int32_t* buffer) noexcept {
    while (runNext(place, buffer)) {
    }
  }

  void stop() noexcept { stopped_.store(true, std::memory_order_relaxed); }

  std::size_t slices() const { return slices_; }

  // Read once every thread has been joined.
  ManyEnd end() const { return end_; }
  const MoveArrayOutcome& read() const { return read_; }
  int status() const { return status_; }

 private:
  std::size_t firstSlice(std::size_t share) const { return share * slices_ / shares_; }

  void runSlice(std::size_t slice, std::int32_t* buffer) noexcept {
    const std::size_t begin = slice * kSliceRows;
    const std::size_t end = std::min(begin + kSliceRows, view_.rows);
    const std::int32_t* moves = buffer;
    if (buffer == nullptr) {
      moves = reinterpret_cast<const std::int32_t*>(view_.data) + 6 * begin;
    } else {
      // Checked again in the computing pass: another Python thread may write
      // to the array while the GIL is released.
      const MoveArrayOutcome read = readMoveRows(view_, begin, end, buffer);
      if (!read.complete) return fail(slice, ManyEnd::outOfRange, read, ANGLES_OK);
    }
    if (angles_ == nullptr) return;
    const int status = angles_compute_many(moves, end - begin, angles_ + 2 * begin, nullptr);
    if (status != ANGLES_OK) fail(slice, ManyEnd::failed, {}, status);
  }

  void fail(std::size_t slice, ManyEnd end, const MoveArrayOutcome& read, int status) noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (slice < failedSlice_.load(std::memory_order_relaxed)) {
      failedSlice_.store(slice, std::memory_order_relaxed);
      end_ = end;
      read_ = read;
      status_ = status;
    }
  }

  const MoveArrayView view_;
  std::int32_t* const angles_;
  const std::size_t slices_;
  std::size_t shares_;
  std::array<std::atomic<std::size_t>, kMaxShares> next_{};
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::atomic<std::size_t> failedSlice_{static_cast<std::size_t>(-1)};
  ManyEnd end_ = ManyEnd::done;
  MoveArrayOutcome read_{true, 0, 0, false, 0};
  int status_ = ANGLES_OK;
};

// Joins every started thread when it goes, also when starting the next one
// threw: a std::thread destroyed unjoined would end the process.
class ThreadGroup {
 public:
  ThreadGroup() = default;
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;
  ThreadGroup(ThreadGroup&&) = delete;
  ThreadGroup& operator=(ThreadGroup&&) = delete;
  ~ThreadGroup() { joinAll(); }

  // Starts a thread running pass.runAll for each buffer (all null for the
  // flat form), as many of them as will start.
  void start(Pass& pass, const std::vector<std::int32_t*>& buffers) {
    try {
      threads_.reserve(buffers.size());
      for (std::int32_t* buffer : buffers) {
        const Pass::Place place{threads_.size() + 1, 0};  // share 0 is the calling thread's
        threads_.emplace_back([&pass, place, buffer] { pass.runAll(place, buffer); });
      }
    } catch (const std::system_error&) {
      // No thread to be had (the process's limit, or no memory for its
      // stack): the threads that did start, and the calling one, share the
      // slices that are left.
    } catch (const std::bad_alloc&) {
    }
  }

  void joinAll() {
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

 private:
  std::vector<std::thread> threads_;
};

// Runs the pass on the calling thread and the workers; false when the stop
// request ended it.
bool runPass(Pass& pass, std::int32_t* ownBuffer, const std::vector<std::int32_t*>& buffers,
             StopRequest& stop) {
  ThreadGroup group;
  group.start(pass, buffers);
  bool stopped = false;
  Pass::Place place{0, 0};
  while (pass.runNext(place, ownBuffer)) {
    if (stop.requested()) {
      pass.stop();
      stopped = true;
      break;
    }
  }
  group.joinAll();
  return !stopped;
}

}  // namespace

ManyOutcome computeMoves(const MoveArrayView& view, std::int32_t* angles, std::size_t threads,
                         StopRequest& stop) {
  const bool flat = isFlatForm(view);
  Pass compute(view, angles, threads);
  const std::size_t workers = std::min(threads, std::max<std::size_t>(compute.slices(), 1)) - 1;
  // The calling thread needs its buffer; a worker without one is not
  // started.
  SliceBuffer own = flat ? nullptr : newSliceBuffer();
  std::vector<SliceBuffer> owned;
  std::vector<std::int32_t*> buffers;
  try {
    buffers.reserve(workers);
    owned.reserve(flat ? 0 : workers);
    for (std::size_t i = 0; i < workers; ++i) {
      if (!flat) owned.push_back(newSliceBuffer());
      buffers.push_back(flat ? nullptr : owned.back().get());
    }
  } catch (const std::bad_alloc&) {
    buffers.resize(owned.size());
  }
  if (!flat) {
    Pass check(view, nullptr, threads);
    if (!runPass(check, own.get(), buffers, stop)) return {ManyEnd::stopped, {}, ANGLES_OK};
    if (check.end() != ManyEnd::done) return {check.end(), check.read(), check.status()};
  }
  if (!runPass(compute, own.get(), buffers, stop)) return {ManyEnd::stopped, {}, ANGLES_OK};
  return {compute.end(), compute.read(), compute.status()};
}

}  // namespace angles::python
