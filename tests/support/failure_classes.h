// The failure classes the library raises, as one table: the name and message
// a report shows, and a way to raise each at a given address. Tests of the
// classes themselves, of the model's traps and of the programs' reports go
// through it rather than through a try/catch block per class.
#ifndef ANGLES_TESTS_FAILURE_CLASSES_H
#define ANGLES_TESTS_FAILURE_CLASSES_H

#include <cstdint>

#include "angles/extended_math.h"

namespace angles {

struct FailureClass {
  const char* className;
  const char* message;
  void (*raise)(std::uintptr_t address);  // throws, never returns
  // True when `failure` is of exactly this class (not merely a base of it).
  bool (*matches)(const Exception& failure);
};

template <typename Failure>
constexpr FailureClass failureClass(const char* className, const char* message) {
  return {
      className, message, [](std::uintptr_t address) { throw Failure(address); },
      [](const Exception& failure) { return dynamic_cast<const Failure*>(&failure) != nullptr; }};
}

// In this order: the first is the library's own, the others the unit's.
inline const FailureClass kFailureClasses[] = {
    failureClass<einvalidargument>("einvalidargument", "Invalid argument"),
    failureClass<EInvalidOp>("EInvalidOp", "Invalid floating point operation"),
    failureClass<EDivisionByZero>("EDivisionByZero", "Floating point division by zero"),
    failureClass<EFloatOverflow>("EFloatOverflow", "Floating point overflow result"),
};

}  // namespace angles

#endif  // ANGLES_TESTS_FAILURE_CLASSES_H
