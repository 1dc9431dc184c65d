#include <cstdio>

#include <angles/direction_angles.h>
#include <angles/floating_point_scope.h>

int main() {
  angles::Angles a{};
  {
    // The library's environment for this computation only: the consumer's
    // own control word is back when the scope ends.
    angles::FloatingPointScope scope;
    a = angles::computeAngles({0, 0, 0}, {3, 4, 0});
  }
  std::printf("uX=%d uY=%d\n", static_cast<int>(a.uX), static_cast<int>(a.uY));
  return a.uX == 45 && a.uY == 90 ? 0 : 1;
}
