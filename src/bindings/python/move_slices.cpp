// The rows of a compute_many call cut over threads.
#include "move_slices.h"

#include <thread>
#include <vector>

#include "angles/angles.h"

namespace angles::python {

namespace {

int computeSlice(const std::int32_t* coordinates, std::int32_t* angles, RowSpan span) {
  return angles_compute_many(coordinates + 6 * span.begin, span.end - span.begin,
                             angles + 2 * span.begin, nullptr);
}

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

  std::vector<std::thread>& threads() { return threads_; }

  void joinAll() {
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

 private:
  std::vector<std::thread> threads_;
};

}  // namespace

RowSpan rowSlice(std::size_t count, std::size_t parts, std::size_t index) {
  const std::size_t base = count / parts;
  const std::size_t longer = count % parts;
  const std::size_t begin = index * base + (index < longer ? index : longer);
  return {begin, begin + base + (index < longer ? 1 : 0)};
}

int computeOnThreads(const std::int32_t* coordinates, std::size_t count, std::int32_t* angles,
                     std::size_t threads) {
  std::vector<int> statuses(threads, ANGLES_OK);
  {
    ThreadGroup group;
    group.threads().reserve(threads - 1);
    for (std::size_t part = 1; part < threads; ++part) {
      const RowSpan span = rowSlice(count, threads, part);
      int* status = &statuses[part];
      group.threads().emplace_back([=] { *status = computeSlice(coordinates, angles, span); });
    }
    // The calling thread takes the first slice, in its own floating-point
    // scope (each call of the C interface opens one).
    statuses[0] = computeSlice(coordinates, angles, rowSlice(count, threads, 0));
    group.joinAll();
  }
  for (const int status : statuses) {
    if (status != ANGLES_OK) return status;
  }
  return ANGLES_OK;
}

}  // namespace angles::python
