// The last-resort report of a numeric failure that escaped the computation:
//   An unhandled exception occurred at $AAAAAAAA :
//   <class> : <message>
//     $AAAAAAAA
//     $RRRRRRRR        one line per further return address, at most 16
//   (empty line)
// every line ended by CR LF; addresses in upper-case hexadecimal, at least 8
// digits. A run that writes it ends with status 217.
//
// Formatting allocates nothing and calls nothing, so that a signal handler
// may use it.
#ifndef ANGLES_APP_FAILURE_REPORT_H
#define ANGLES_APP_FAILURE_REPORT_H

#include <cstddef>
#include <cstdint>

namespace angles::app {

inline constexpr int kFailureExitStatus = 217;
inline constexpr std::size_t kMaxReportedFrames = 16;

struct FailureReport {
  // Longer class names and messages are cut to fit.
  char bytes[1024];
  std::size_t size;
};

FailureReport formatFailureReport(const char* className, const char* message,
                                  std::uintptr_t raiseAddress,
                                  const std::uintptr_t* returnAddresses,
                                  std::size_t returnAddressCount);

}  // namespace angles::app

#endif  // ANGLES_APP_FAILURE_REPORT_H
