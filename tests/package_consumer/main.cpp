#include <cstdio>

#include <angles/direction_angles.h>
#include <angles/floating_point_scope.h>
#include <angles/many_moves.h>

int main() {
  angles::Angles a{};
  {
    // The library's environment for this computation only: the consumer's
    // own control word is back when the scope ends.
    angles::FloatingPointScope scope;
    a = angles::computeAngles({0, 0, 0}, {3, 4, 0});
  }
  std::printf("uX=%d uY=%d\n", static_cast<int>(a.uX), static_cast<int>(a.uY));
  // The many-moves engine sets up its own environment.
  const angles::Move moves[] = {{{0, 0, 0}, {3, 4, 0}}, {{0, 0, 0}, {-1, -1, 52}}};
  angles::Angles many[2] = {};
  angles::computeMany(moves, 2, many);
  const bool manyRight =
      many[0].uX == 45 && many[0].uY == 90 && many[1].uX == 180 && many[1].uY == 360;
  return a.uX == 45 && a.uY == 90 && manyRight ? 0 : 1;
}
