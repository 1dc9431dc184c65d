// The last resort for a trap of the floating-point unit. With the program's
// control word, an invalid operation, zero divide or overflow traps; no input
// can cause one (the integer steps are wide enough for any coordinates), but
// if one ever happened the run would end with the report of its failure
// (EInvalidOp, EDivisionByZero, EFloatOverflow) at the address the unit
// reported, and status 217, instead of a crash. The software model of the
// unit raises the same failures as C++ exceptions; one that escapes to
// std::terminate gets the same report.
#ifndef ANGLES_PLATFORM_TRAP_REPORT_H
#define ANGLES_PLATFORM_TRAP_REPORT_H

namespace angles {
class Exception;
}  // namespace angles

namespace angles::platform {

// Installs the handler for the process. Platform-specific; one call, early.
void reportInvalidOperationTraps();

// Writes a failure's report and ends the process; each platform has its own.
using FailureExit = void (*)(const Exception& failure);

// Hands an angles::Exception that escapes to std::terminate to `finish`; any
// other escape goes on to the terminate handler in force before. Shared by
// the platforms' reportInvalidOperationTraps.
void reportEscapedFailures(FailureExit finish);

}  // namespace angles::platform

#endif  // ANGLES_PLATFORM_TRAP_REPORT_H
