// In-process costs: the angle computation against one arctangent of the unit
// (computeAngles needs two), and the parser on typical and longest texts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "angles/app/coordinate.h"
#include "angles/direction_angles.h"
#include "angles/extended_math.h"
#include "angles/many_moves.h"
#include "src/angles/unit/extended_unit.h"
#include "src/angles/unit/soft/extended_unit_soft.h"
#include "src/angles/whole_degree.h"

namespace {

using namespace angles;

struct Move {
  Point start, end;
};

// A fixed sample of the small domain (a^2 + c^2 <= 32767, b^2 + c^2 <= 32767):
// c, a and b in strides of 7, 11 and 13, walked in this order.
std::vector<Move> domainMoves() {
  std::vector<Move> moves;
  for (int c = -181; c <= 181; c += 7) {
    const int reach = static_cast<int>(std::sqrt(32767.0 - c * c));
    for (int a = -reach; a <= reach; a += 11)
      for (int b = -reach; b <= reach; b += 13) moves.push_back({{0, 0, 0}, {a, b, c}});
  }
  return moves;
}

void BM_ComputeAngles(benchmark::State& state) {
  initFloatingPointControl();
  const std::vector<Move> moves = domainMoves();
  std::size_t i = 0;
  for (auto _ : state) {
    const Move& m = moves[i];
    benchmark::DoNotOptimize(computeAngles(m.start, m.end));
    if (++i == moves.size()) i = 0;
  }
}
BENCHMARK(BM_ComputeAngles);

// The same moves in an order fixed by the seed but otherwise random, so that
// neither the branch predictor nor the caches learn the walk: the neighbour of
// a move is no longer a move of about the same direction. Fisher-Yates on
// std::mt19937, whose sequence the standard fixes (std::shuffle's is not), so
// every build walks the same order.
std::vector<Move> shuffledDomainMoves() {
  std::vector<Move> moves = domainMoves();
  std::mt19937 generator(20240611u);
  for (std::size_t i = moves.size() - 1; i > 0; --i) {
    const std::size_t j = static_cast<std::size_t>(generator()) % (i + 1);
    std::swap(moves[i], moves[j]);
  }
  return moves;
}

void BM_ComputeAnglesRandomOrder(benchmark::State& state) {
  initFloatingPointControl();
  const std::vector<Move> moves = shuffledDomainMoves();
  std::size_t i = 0;
  for (auto _ : state) {
    const Move& m = moves[i];
    benchmark::DoNotOptimize(computeAngles(m.start, m.end));
    if (++i == moves.size()) i = 0;
  }
}
BENCHMARK(BM_ComputeAnglesRandomOrder);

void BM_DirectionAngle(benchmark::State& state) {
  initFloatingPointControl();
  std::int64_t d = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(directionAngle(256 * (d % 181), 256 * 37));
    ++d;
  }
}
BENCHMARK(BM_DirectionAngle);

// Wide moves: every coordinate uniform over 32 bits (std::mt19937, fixed
// seed), past the engine's box; their planes as scaled differences.
std::vector<Move> wideMoves() {
  std::mt19937 generator(20261225u);
  std::vector<Move> moves(1 << 16);
  const auto coordinate = [&] { return static_cast<std::int32_t>(generator()); };
  for (Move& m : moves) {
    m.start = {coordinate(), coordinate(), coordinate()};
    m.end = {coordinate(), coordinate(), coordinate()};
  }
  return moves;
}

struct Plane {
  std::int64_t side, z;
};
std::vector<Plane> widePlanes() {
  std::vector<Plane> planes;
  for (const Move& m : wideMoves()) {
    planes.push_back(
        {256 * (std::int64_t{m.end.x} - m.start.x), 256 * (std::int64_t{m.end.z} - m.start.z)});
  }
  return planes;
}

void BM_ComputeAnglesWide(benchmark::State& state) {
  initFloatingPointControl();
  const std::vector<Move> moves = wideMoves();
  std::size_t i = 0;
  for (auto _ : state) {
    const Move& m = moves[i];
    benchmark::DoNotOptimize(computeAngles(m.start, m.end));
    if (++i == moves.size()) i = 0;
  }
}
BENCHMARK(BM_ComputeAnglesWide);

// The same moves through the engine, flat form, 2^16 a call: their planes
// from the squares of the ratio where the build has such doubles
// (whole_degree.h), else as computeAngles takes them.
void BM_ComputeManyWide(benchmark::State& state) {
  std::vector<std::int32_t> coordinates;
  for (const Move& m : wideMoves()) {
    coordinates.insert(coordinates.end(),
                       {m.start.x, m.start.y, m.start.z, m.end.x, m.end.y, m.end.z});
  }
  const std::size_t count = coordinates.size() / 6;
  std::vector<std::int32_t> angles(2 * count);
  for (auto _ : state) {
    benchmark::DoNotOptimize(computeMany(coordinates.data(), count, angles.data()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_ComputeManyWide);

// directionAngle of a wide plane, against the same plane with its whole
// degree left to the 80-bit sequence every time (the way before the integer
// decision): the plane length, the sequence, the mirror.
void BM_DirectionAngleWide(benchmark::State& state) {
  initFloatingPointControl();
  const std::vector<Plane> planes = widePlanes();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(directionAngle(planes[i].side, planes[i].z));
    if (++i == planes.size()) i = 0;
  }
}
BENCHMARK(BM_DirectionAngleWide);

void BM_DirectionAngleWideBySequence(benchmark::State& state) {
  initFloatingPointControl();
  const std::vector<Plane> planes = widePlanes();
  std::size_t i = 0;
  for (auto _ : state) {
    const Plane& p = planes[i];
    const std::int64_t distance = planarDistance(p.side, p.z);
    std::int32_t angle = distance == 0 ? 0 : detail::extendedWholeDegree(p.z, distance);
    if (p.side < 0) angle = 360 - angle;
    benchmark::DoNotOptimize(angle);
    if (++i == planes.size()) i = 0;
  }
}
BENCHMARK(BM_DirectionAngleWideBySequence);

// The whole degree alone, given the length: the integer decision against the
// sequence, and the 128-bit plane length itself.
void BM_WholeDegreeWide(benchmark::State& state, bool sequence) {
  initFloatingPointControl();
  std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
  for (const Plane& p : widePlanes()) {
    const std::int64_t distance = planarDistance(p.side, p.z);
    if (distance != 0) pairs.push_back({p.z, distance});
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& p = pairs[i];
    benchmark::DoNotOptimize(
        sequence ? detail::extendedWholeDegree(p.first, p.second)
                 : detail::fastWholeDegree(p.first, static_cast<std::uint64_t>(p.second)));
    if (++i == pairs.size()) i = 0;
  }
}
BENCHMARK_CAPTURE(BM_WholeDegreeWide, integers, false);
BENCHMARK_CAPTURE(BM_WholeDegreeWide, sequence, true);

void BM_PlanarDistanceWide(benchmark::State& state) {
  const std::vector<Plane> planes = widePlanes();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(planarDistance(planes[i].side, planes[i].z));
    if (++i == planes.size()) i = 0;
  }
}
BENCHMARK(BM_PlanarDistanceWide);

void BM_ArcCosine(benchmark::State& state) {
  initFloatingPointControl();
  const Extended ratio = unit::divide(toExtended(37), toExtended(100));
  for (auto _ : state) {
    Extended x = ratio;
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(arcCosine(x));
  }
}
BENCHMARK(BM_ArcCosine);

// The yardstick: one FPATAN of the unit, on an argument of the same size.
void BM_ArcTangentOfTheUnit(benchmark::State& state) {
  initFloatingPointControl();
  const Extended ratio = unit::divide(toExtended(37), toExtended(100));
  for (auto _ : state) {
    Extended x = ratio;
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(unit::arcTangentOverOne(x));
  }
}
BENCHMARK(BM_ArcTangentOfTheUnit);

// The basic operations, of the build's unit and of the software model (always
// compiled, so an x87 build measures both in one run), on operands of the
// sizes arcSine sees.
template <typename Operation>
void BM_UnitOperation(benchmark::State& state, Operation operation) {
  initFloatingPointControl();
  const std::uint64_t x = 0xBD70A3D70A3D70A4u;  // 0.74, and pi/2 below
  const std::uint64_t y = 0xC90FDAA22168C235u;
  for (auto _ : state) {
    std::uint64_t a = x;
    std::uint64_t b = y;
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(operation(a, b));
  }
}

template <typename Value, typename Function>
auto binary(Function function) {
  return [function](std::uint64_t a, std::uint64_t b) {
    const Value r = function(Value::fromBits(0x3FFE, a), Value::fromBits(0x3FFF, b));
    return r.significand();
  };
}
template <typename Value, typename Function>
auto unary(Function function) {
  return [function](std::uint64_t a, std::uint64_t) {
    return function(Value::fromBits(0x3FFE, a)).significand();
  };
}

BENCHMARK_CAPTURE(BM_UnitOperation, add, binary<Extended>(unit::add));
BENCHMARK_CAPTURE(BM_UnitOperation, multiply, binary<Extended>(unit::multiply));
BENCHMARK_CAPTURE(BM_UnitOperation, divide, binary<Extended>(unit::divide));
BENCHMARK_CAPTURE(BM_UnitOperation, squareRoot, unary<Extended>(unit::squareRoot));
BENCHMARK_CAPTURE(BM_UnitOperation, soft_add, binary<soft::Extended>(soft::add));
BENCHMARK_CAPTURE(BM_UnitOperation, soft_multiply, binary<soft::Extended>(soft::multiply));
BENCHMARK_CAPTURE(BM_UnitOperation, soft_divide, binary<soft::Extended>(soft::divide));
BENCHMARK_CAPTURE(BM_UnitOperation, soft_squareRoot, unary<soft::Extended>(soft::squareRoot));
BENCHMARK_CAPTURE(BM_UnitOperation, soft_arcTangent,
                  unary<soft::Extended>(soft::arcTangentOverOne));

void BM_ParseCoordinate(benchmark::State& state, std::string text) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(text.data());
    benchmark::DoNotOptimize(app::parseCoordinate(text));
  }
}
BENCHMARK_CAPTURE(BM_ParseCoordinate, typical, std::string("-1351"));
BENCHMARK_CAPTURE(BM_ParseCoordinate, hex, std::string("$7FFFFFFF"));
BENCHMARK_CAPTURE(BM_ParseCoordinate, longest, std::string(254, '0') + "1");

}  // namespace

BENCHMARK_MAIN();
