// Heading and pitch: one row per behaviour, in the small domain and beyond it,
// from the table of moves every suite reads (tests/data/moves.tsv).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "angles/direction_angles.h"
#include "test_fpu.h"

namespace angles {
namespace {

struct MoveRow {
  int line;  // in the file, for the failure's message
  Point start, end;
  std::int32_t uX, uY;
  std::string shows;
};

// tests/data/moves.tsv, which the Python and npm packages' suites read too:
// x1 y1 z1 x2 y2 z2 uX uY and what the row shows, tab-separated.
std::vector<MoveRow> readMoves() {
  std::ifstream in(ANGLES_MOVE_TABLE);
  EXPECT_TRUE(in) << "cannot read " << ANGLES_MOVE_TABLE;
  std::vector<MoveRow> rows;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::int64_t v[8] = {};
    MoveRow row{number, {}, {}, 0, 0, {}};
    for (std::int64_t& value : v) fields >> value;
    if (!fields) {
      ADD_FAILURE() << ANGLES_MOVE_TABLE << ":" << number << ": a malformed row";
      continue;
    }
    fields.ignore(1, '\t');
    std::getline(fields, row.shows);
    for (std::int64_t value : v) {
      EXPECT_TRUE(value >= INT32_MIN && value <= INT32_MAX) << ANGLES_MOVE_TABLE << ":" << number;
    }
    row.start = {static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]),
                 static_cast<std::int32_t>(v[2])};
    row.end = {static_cast<std::int32_t>(v[3]), static_cast<std::int32_t>(v[4]),
               static_cast<std::int32_t>(v[5])};
    row.uX = static_cast<std::int32_t>(v[6]);
    row.uY = static_cast<std::int32_t>(v[7]);
    rows.push_back(row);
  }
  return rows;
}

TEST(ComputeAngles, Table) {
  FloatingPointScope fpu;
  const std::vector<MoveRow> rows = readMoves();
  EXPECT_GT(rows.size(), 30u);
  for (const MoveRow& row : rows) {
    SCOPED_TRACE("moves.tsv:" + std::to_string(row.line) + " " + row.shows);
    const Angles got = computeAngles(row.start, row.end);
    EXPECT_EQ(got.uX, row.uX);
    EXPECT_EQ(got.uY, row.uY);
  }
}

}  // namespace
}  // namespace angles
