// Heading and pitch: one row per behaviour, in the small domain and beyond it.
#include <gtest/gtest.h>

#include <cstdint>

#include "angles/direction_angles.h"
#include "test_fpu.h"

namespace angles {
namespace {

struct MoveRow {
  Point start, end;
  std::int32_t uX, uY;
  const char* shows;
};

const MoveRow kMoves[] = {
    {{0, 0, 0}, {0, 0, 0}, 0, 0, "both distances zero"},
    {{1, 2, 3}, {1, 2, 3}, 0, 0, "equal points"},
    {{0, 0, 0}, {4, 0, 3}, 0, 53, "53.13 truncated; uX from the ratio 1"},
    {{0, 0, 0}, {0, 3, 4}, 36, 0, "36.87 truncated"},
    {{0, 0, 0}, {1, 1, 1}, 44, 44, "distance 362 gives 44.99, not 45"},
    {{0, 0, 0}, {0, 0, -5}, 0, 180, "ratio -1; the fold turns 180 into 0"},
    {{0, 0, 0}, {3, 0, -4}, 180, 143, "uX stays 180 below the fold"},
    {{0, 0, 0}, {-1, 1, 1}, 44, 316, "uY mirrored; the fold keeps 44"},
    {{0, 0, 0}, {-1, -1, 1}, 226, 316, "316 folds to 316 mod 90 + 180"},
    {{0, 0, 0}, {-2, 5, 0}, 0, 270, "90 folds to 0"},
    {{0, 0, 0}, {3, 4, 0}, 45, 90, "second special case"},
    {{0, 0, 0}, {-2, -5, 0}, 225, 270, "270 folds to 180, then the first special case"},
    {{0, 0, 0}, {2, -5, 0}, 270, 90, "neither fold nor special case"},
    {{10, -3, 7}, {7, 1, 4}, 36, 225, "end minus start; 126 folds"},
    {{0, 0, 0}, {-1, 0, 51}, 0, 359, "mirror of 1"},
    {{0, 0, 0}, {-1, 0, 52}, 0, 360, "below 1 degree mirrors to 360, kept"},
    {{0, 0, 0}, {-1, -1, 52}, 180, 360, "uX 360 folds to 180"},
    {{0, 0, 0}, {1, 0, -128}, 0, 180, "truncated distance makes the ratio -1"},
    {{0, 0, 0}, {58, 58, -1}, 45, 90, "second special case, small negative z"},
    {{0, 0, 0}, {57, 57, -1}, 91, 91, "just outside it"},
    {{0, 0, 0}, {-181, 0, 0}, 0, 270, "largest single-axis move in the small domain"},
    {{1, 2, 3}, {-1, 2, 7}, 0, 334, "the mixed-syntax example"},
    {{0, 0, 0}, {1, 0, 0}, 0, 90, "+x"},
    {{0, 0, 0}, {0, 1, 0}, 90, 0, "+y"},
    {{0, 0, 0}, {0, -1, 0}, 270, 0, "-y"},
    {{0, 0, 0}, {0, 0, 1}, 0, 0, "+z"},
    // beyond the small domain: the angles of the true move
    {{0, 0, 0}, {200, 0, 0}, 0, 90, "a 32-bit sum of squares would wrap negative"},
    {{0, 0, 0}, {1351, 0, 780}, 0, 60, "a 32-bit sum would wrap below z*z"},
    {{-8388608, 0, 0}, {8388607, 0, 0}, 0, 90, "a scaled difference beyond 32 bits"},
    {{INT32_MIN, 0, 0}, {INT32_MAX, 0, 0}, 0, 90, "the widest x move"},
    {{0, 0, INT32_MAX}, {0, 0, INT32_MIN}, 0, 180, "the widest -z move"},
    {{0, INT32_MIN, INT32_MIN}, {0, INT32_MAX, INT32_MAX}, 44, 0, "y = z, widest"},
};

TEST(ComputeAngles, Table) {
  FloatingPointScope fpu;
  for (const MoveRow& row : kMoves) {
    SCOPED_TRACE(row.shows);
    const Angles got = computeAngles(row.start, row.end);
    EXPECT_EQ(got.uX, row.uX);
    EXPECT_EQ(got.uY, row.uY);
  }
}

}  // namespace
}  // namespace angles
