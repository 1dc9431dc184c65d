// A consumer written against 1.0.0, with the flat include names. They still
// resolve through this release (deprecated: the next major one drops them).
#include <direction_angles.h>
#include <extended_math.h>

int main() {
  angles::initFloatingPointControl();
  const angles::Angles a = angles::computeAngles({0, 0, 0}, {3, 4, 0});
  return a.uX == 45 && a.uY == 90 ? 0 : 1;
}
