// How many cores this process may run on.
#ifndef ANGLES_PLATFORM_CORES_H
#define ANGLES_PLATFORM_CORES_H

#include <cstddef>

namespace angles::platform {

// The cores this process may run on (its affinity, where the system has
// one), at least 1.
std::size_t availableCores();

}  // namespace angles::platform

#endif  // ANGLES_PLATFORM_CORES_H
