#include <unistd.h>
#if defined(__linux__)
#include <sched.h>
#endif

#include "src/platform/cores.h"

namespace angles::platform {

std::size_t availableCores() {
#if defined(__linux__)
  // The affinity mask: a process pinned by taskset or a container's CPU set
  // sees only its own cores.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
#endif
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<std::size_t>(online) : 1;
}

}  // namespace angles::platform
