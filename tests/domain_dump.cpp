// Writes the program's results over the whole domain, for comparing builds
// bit for bit where the MPFR oracle is not available (the Windows build under
// Wine): for every pair (d, c) with d^2 + c^2 <= 32767 the 80 bits of the
// degree value before truncation and the plane angle, then a digest of
// (uX, uY) over every move of the domain.
//
//   domain_dump > results.txt
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "angles/direction_angles.h"
#include "angles/extended_math.h"
#include "domain.h"
#include "src/angles/unit/extended_unit.h"

namespace {

using domain::kMaxDifference;

// FNV-1a, 64-bit: any difference in any result changes it.
struct Digest {
  std::uint64_t value = 0xCBF29CE484222325u;
  void add(std::int32_t x) {
    auto u = static_cast<std::uint32_t>(x);
    for (int i = 0; i < 4; ++i, u >>= 8) {
      value ^= u & 0xFFu;
      value *= 0x100000001B3u;
    }
  }
};

}  // namespace

int main() {
  using namespace angles;
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // the same bytes as on Linux
#endif
  initFloatingPointControl();
  std::printf("control word %04X\n", static_cast<unsigned>(currentControlWord()));
  for (int d = -kMaxDifference; d <= kMaxDifference; ++d) {
    for (int c = -kMaxDifference; c <= kMaxDifference; ++c) {
      if (!domain::inDomain(d, c)) continue;
      const std::int64_t distance = planarDistance(256 * d, 256 * c);
      Extended degrees{};
      if (distance != 0) {
        const Extended ratio = unit::divide(toExtended(256 * c), toExtended(distance));
        degrees = radiansToDegrees(arcCosine(ratio));
      }
      std::printf("%d %d %" PRId64 " %04X:%016" PRIX64 " %d\n", d, c, distance,
                  static_cast<unsigned>(degrees.signExponent()), degrees.significand(),
                  static_cast<int>(directionAngle(256 * d, 256 * c)));
    }
  }
  Digest digest;
  long moves = 0;
  for (int c = -kMaxDifference; c <= kMaxDifference; ++c) {
    const int reach = domain::reach(c);
    for (int a = -reach; a <= reach; ++a) {
      for (int b = -reach; b <= reach; ++b) {
        const Angles angles = computeAngles({0, 0, 0}, {a, b, c});
        digest.add(angles.uX);
        digest.add(angles.uY);
        ++moves;
      }
    }
  }
  std::printf("moves %ld digest %016" PRIX64 "\n", moves, digest.value);
  return 0;
}
