// Descriptors the program opens for itself never take 0, 1 or 2. With one
// of the standard streams closed, open() and pipe() hand out that number,
// and a later "-" would read the file (or the signals' wake-up pipe) as
// standard input: moved above the three, "-" on a closed descriptor stays
// the error it is.
#ifndef ANGLES_PLATFORM_DESCRIPTORS_POSIX_H
#define ANGLES_PLATFORM_DESCRIPTORS_POSIX_H

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace angles::platform {

// `descriptor` itself when it is above 2, else a close-on-exec copy above 2
// (and `descriptor` closed); -1 with errno set when no copy can be made.
inline int aboveStandardStreams(int descriptor) {
  if (descriptor <= 2) {
    const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return moved;
  }
  return descriptor;
}

}  // namespace angles::platform

#endif  // ANGLES_PLATFORM_DESCRIPTORS_POSIX_H
