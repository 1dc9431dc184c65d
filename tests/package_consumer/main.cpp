#include <cstdio>

#include <angles/direction_angles.h>
#include <angles/extended_math.h>

int main() {
  angles::initFloatingPointControl();
  const angles::Angles a = angles::computeAngles({0, 0, 0}, {3, 4, 0});
  std::printf("uX=%d uY=%d\n", static_cast<int>(a.uX), static_cast<int>(a.uY));
  return a.uX == 45 && a.uY == 90 ? 0 : 1;
}
