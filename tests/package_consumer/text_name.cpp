// A consumer of the text layer by its 1.0 target name, angles::text, which
// the package keeps as an alias of angles::app through this release.
#include <angles/app/coordinate.h>

int main() {
  const angles::app::CoordinateParse parsed = angles::app::parseCoordinate("$FF");
  return parsed.accepted() && parsed.value == 255 ? 0 : 1;
}
