// Provokes one of the traps the program's control word leaves possible, with
// the platform's trap report installed as the program installs it:
//   trap_probe [invalid]    the square root of -1, an invalid operation
//   trap_probe zero-divide  1 / 0
//   trap_probe overflow     the square of the largest finite value
// No input of the program gets here; this shows what would happen if one did.
#include <cstdio>
#include <cstring>

#include "angles/extended_math.h"
#include "src/angles/unit/extended_unit.h"
#include "src/platform/trap_report.h"

int main(int argc, char** argv) {
  using namespace angles;
  platform::reportInvalidOperationTraps();
  initFloatingPointControl();
  const char* what = argc > 1 ? argv[1] : "invalid";
  const Extended largest = Extended::fromBits(0x7FFE, 0xFFFFFFFFFFFFFFFFu);
  Extended result{};
  if (std::strcmp(what, "zero-divide") == 0) {
    result = unit::divide(toExtended(1), toExtended(0));
  } else if (std::strcmp(what, "overflow") == 0) {
    result = unit::multiply(largest, largest);
  } else {
    result = unit::squareRoot(toExtended(-1));
  }
  // The x87 reports the exception at its next waiting instruction; the
  // software model throws at the operation itself.
  const long long whole = truncateToInteger(result);
  std::printf("no trap: %lld\n", whole);
  return 0;
}
