// Writes the vectors of the software model: cases from the differential
// test's generator with the x87's outcomes, for the CPUs without an x87 to
// replay (soft_unit_vectors_test). Run on x86 by
// scripts/generate-unit-vectors.sh; the output is checked in.
//
//   unit_vector_generator <seed>
#include <cstdio>
#include <cstdlib>

#include "unit_cases.h"
#include "x87_reference.h"

namespace {

using namespace unitcases;

struct Share {
  Operation operation;
  int operandSets;
};

// Operand sets per operation; each set runs under four of the sixteen
// precision and rounding fields, chosen at random.
constexpr Share kShares[] = {
    {Operation::kAdd, 1500},
    {Operation::kSubtract, 1500},
    {Operation::kMultiply, 1500},
    {Operation::kDivide, 1500},
    {Operation::kSquareRoot, 1500},
    {Operation::kFromInt64, 250},
    {Operation::kConvertToNearest, 750},
    {Operation::kConvertTowardZero, 750},
    {Operation::kLoadPi, 4},
    {Operation::kMagnitudeAtMost, 250},
    {Operation::kMagnitudeBelow, 250},
    {Operation::kIsNegative, 250},
};

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t seed = argc > 1 ? std::strtoull(argv[1], nullptr, 0) : 1;
  std::printf(
      "# The software model's vectors: operation, control word, operands a and b (sign and\n"
      "# exponent : significand), the integer operand, then the x87's result and flags with\n"
      "# every exception masked. Written by scripts/generate-unit-vectors.sh (seed %llu).\n",
      static_cast<unsigned long long>(seed));
  for (const Share& share : kShares) {
    Generator generator(seed * 1000 + static_cast<std::uint64_t>(share.operation), share.operation);
    Generator modes(seed * 7777 + static_cast<std::uint64_t>(share.operation), share.operation);
    for (int i = 0; i < share.operandSets; ++i) {
      Case c = generator.next();
      for (int k = 0; k < 4; ++k) {
        const int mode = share.operation == Operation::kLoadPi
                             ? 4 * i + k
                             : static_cast<int>(modes.next().a.significand() % kModeCount);
        c.control = maskedWord(mode);
        std::printf("%s\n", formatLine(c, runX87(c)).c_str());
      }
    }
  }
  std::printf("# Zero results and zero operands under every precision and rounding field.\n");
  for (const Case& c : signedZeroCases()) std::printf("%s\n", formatLine(c, runX87(c)).c_str());
  return 0;
}
