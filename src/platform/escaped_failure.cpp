// The software model of the unit raises its failures as C++ exceptions. The
// program's own pass catches them; one that escapes everything else (a probe,
// a thread of a library user) gets the same report as a trap of the x87.
#include <cstdlib>
#include <exception>

#include "angles/extended_math.h"
#include "src/platform/trap_report.h"

namespace angles::platform {

namespace {

FailureExit gExit = nullptr;
std::terminate_handler gPreviousTerminate = nullptr;

void onTerminate() {
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const Exception& failure) {
      if (gExit != nullptr) gExit(failure);
    } catch (...) {
    }
  }
  if (gPreviousTerminate != nullptr) gPreviousTerminate();
  std::abort();
}

}  // namespace

void reportEscapedFailures(FailureExit finish) {
  gExit = finish;
  gPreviousTerminate = std::set_terminate(onTerminate);
}

}  // namespace angles::platform
