// Provokes the one trap the program's control word leaves possible, an
// invalid operation (the square root of -1), with the platform's trap report
// installed as the program installs it. No input of the program gets here;
// this shows what would happen if one did.
#include <cstdio>

#include "extended_math.h"
#include "extended_unit.h"
#include "trap_report.h"

int main() {
  angles::app::reportInvalidOperationTraps();
  angles::initFloatingPointControl();
  const angles::Extended root = angles::unit::squareRoot(angles::toExtended(-1));
  // The unit reports the exception at its next waiting instruction.
  const long long whole = angles::truncateToInteger(root);
  std::printf("no trap: %lld\n", whole);
  return 0;
}
