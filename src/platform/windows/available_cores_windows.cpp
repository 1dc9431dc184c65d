#include <windows.h>

#include "src/platform/cores.h"

namespace angles::platform {

std::size_t availableCores() {
  // The process's affinity mask: a process started with a restricted mask
  // (start /affinity) sees only those processors.
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    std::size_t count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

}  // namespace angles::platform
