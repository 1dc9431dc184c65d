// The failures the extended unit raises, as exception objects with the class
// a report names. The unit throws them where an unmasked exception of the
// control word fires; everything above it lets them pass.
#ifndef ANGLES_EXTENDED_FAILURES_H
#define ANGLES_EXTENDED_FAILURES_H

#include <cstdint>
#include <exception>

namespace angles {

// Failure classes. The class names are the ones a report shows, hence the
// lower-case einvalidargument. Messages are static texts: raising a failure
// allocates nothing.
class Exception : public std::exception {
 public:
  Exception(const char* message, std::uintptr_t raiseAddress) noexcept
      : message_(message), raiseAddress_(raiseAddress) {}
  const char* what() const noexcept override { return message_; }
  const char* message() const noexcept { return message_; }
  virtual const char* className() const noexcept { return "Exception"; }
  // The code address at which the failure was raised (0 when unknown).
  std::uintptr_t raiseAddress() const noexcept { return raiseAddress_; }

 private:
  const char* message_;
  std::uintptr_t raiseAddress_;
};

class EExternal : public Exception {
 public:
  using Exception::Exception;
  const char* className() const noexcept override { return "EExternal"; }
};

class EMathError : public EExternal {
 public:
  using EExternal::EExternal;
  const char* className() const noexcept override { return "EMathError"; }
};

// Raised by arcSine (and so arcCosine) for an argument of magnitude above 1.
class einvalidargument : public EMathError {
 public:
  explicit einvalidargument(std::uintptr_t raiseAddress) noexcept
      : EMathError("Invalid argument", raiseAddress) {}
  const char* className() const noexcept override { return "einvalidargument"; }
};

// An invalid operation reported by the floating-point unit.
class EInvalidOp : public EMathError {
 public:
  explicit EInvalidOp(std::uintptr_t raiseAddress) noexcept
      : EMathError("Invalid floating point operation", raiseAddress) {}
  const char* className() const noexcept override { return "EInvalidOp"; }
};

// A finite non-zero value divided by zero, reported by the floating-point unit
// with zero divide unmasked.
class EDivisionByZero : public EMathError {
 public:
  explicit EDivisionByZero(std::uintptr_t raiseAddress) noexcept
      : EMathError("Floating point division by zero", raiseAddress) {}
  const char* className() const noexcept override { return "EDivisionByZero"; }
};

// A result beyond the largest extended value, reported by the floating-point
// unit with overflow unmasked.
class EFloatOverflow : public EMathError {
 public:
  explicit EFloatOverflow(std::uintptr_t raiseAddress) noexcept
      : EMathError("Floating point overflow result", raiseAddress) {}
  const char* className() const noexcept override { return "EFloatOverflow"; }
};

}  // namespace angles

#endif  // ANGLES_EXTENDED_FAILURES_H
