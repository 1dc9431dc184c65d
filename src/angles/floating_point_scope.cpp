// The scope of floating_point_scope.h, through the unit layer: the same
// steps on either unit.
#include "angles/floating_point_scope.h"

#include "angles/extended_math.h"
#include "src/angles/unit/extended_unit.h"

namespace angles {

FloatingPointScope::FloatingPointScope() noexcept
    : savedControl_(unit::readControlWord()), savedStatus_(unit::readStatusWord()) {
  unit::resetEnvironment(kControlWord);
}

FloatingPointScope::~FloatingPointScope() { unit::restoreEnvironment(savedControl_, savedStatus_); }

}  // namespace angles
