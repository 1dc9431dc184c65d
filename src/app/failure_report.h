// The last-resort report of a numeric failure that escaped the computation:
//   An unhandled exception occurred at $AAAAAAAA :
//   <class> : <message>
//     $AAAAAAAA
//     $RRRRRRRR        one line per further return address, at most 16
//   (empty line)
// every line ended by CR LF; addresses in upper-case hexadecimal, at least 8
// digits. A run that writes it ends with status 217.
#ifndef ANGLES_APP_FAILURE_REPORT_H
#define ANGLES_APP_FAILURE_REPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace angles::app {

inline constexpr int kFailureExitStatus = 217;
inline constexpr std::size_t kMaxReportedFrames = 16;

std::string formatFailureReport(const char* className, const char* message,
                                std::uintptr_t raiseAddress, const std::uintptr_t* returnAddresses,
                                std::size_t returnAddressCount);

}  // namespace angles::app

#endif  // ANGLES_APP_FAILURE_REPORT_H
