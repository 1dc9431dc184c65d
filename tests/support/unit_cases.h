// Cases for the software model of the extended unit, in the manner of
// Berkeley TestFloat: operands crossing a set of exponents with a set of
// significand patterns, weighted random values, targeted hard cases (ties at
// each precision, carries out of the top on rounding, quotients and roots next
// to a halfway point) and the non-canonical encodings, for every operation.
// A case is one operation under one control word; its outcome is the result
// bits and the exception flags raised with every exception masked.
//
// The generator is deterministic for a seed, so a failing case can be
// replayed; the differential test runs it against the x87 (x87_reference.h),
// and the vector file (generate-unit-vectors.sh) stores a compact set of
// cases with the x87's outcomes for the CPUs that have no x87.
#ifndef ANGLES_TESTS_UNIT_CASES_H
#define ANGLES_TESTS_UNIT_CASES_H

#include <cstdint>
#include <string>
#include <vector>

#include "src/angles/unit/soft/extended_unit_soft.h"

namespace unitcases {

using angles::soft::Extended;

enum class Operation {
  kAdd,
  kSubtract,
  kMultiply,
  kDivide,
  kSquareRoot,
  kFromInt64,
  kConvertToNearest,
  kConvertTowardZero,
  kLoadPi,
  kMagnitudeAtMost,
  kMagnitudeBelow,
  kIsNegative,
};
inline constexpr int kOperationCount = 12;
// Every operation, for the tests that run each one in turn.
inline constexpr Operation kEveryOperation[kOperationCount] = {
    Operation::kAdd,
    Operation::kSubtract,
    Operation::kMultiply,
    Operation::kDivide,
    Operation::kSquareRoot,
    Operation::kFromInt64,
    Operation::kConvertToNearest,
    Operation::kConvertTowardZero,
    Operation::kLoadPi,
    Operation::kMagnitudeAtMost,
    Operation::kMagnitudeBelow,
    Operation::kIsNegative,
};

// The level of the differential tests: ANGLES_DIFFERENTIAL_PAIRS operand
// sets per operation (default 200000; pi has no operand, so one set), drawn
// from a generator seeded by ANGLES_DIFFERENTIAL_SEED and the operation.
std::uint64_t differentialPairs(Operation operation);
std::uint64_t differentialSeed(Operation operation);

const char* name(Operation operation);
bool parseOperation(const std::string& text, Operation& operation);

struct Case {
  Operation operation;
  std::uint16_t control;  // the word the operation runs under
  Extended a, b;
  std::int64_t integer;  // the operand of kFromInt64
};

// The 80 bits of a result, or an integer (bits = its two's complement) or a
// truth value (bits = 0 or 1) with signExponent 0; flags are status-word
// bits 0..5. kModelWordNotRestored marks a truncation that left the model's
// control word changed.
struct Outcome {
  std::uint16_t signExponent;
  std::uint64_t bits;
  unsigned flags;
};
inline constexpr unsigned kModelWordNotRestored = 0x100;
inline constexpr unsigned kTrappableFlags = 0x0D;  // invalid, zero divide, overflow

inline bool operator==(const Outcome& x, const Outcome& y) {
  return x.signExponent == y.signExponent && x.bits == y.bits && x.flags == y.flags;
}

// Every precision field (including the reserved 01) and rounding field.
inline constexpr int kModeCount = 16;
constexpr std::uint16_t modeBits(int mode) {
  return static_cast<std::uint16_t>(((mode & 3) << 8) | ((mode >> 2) << 10));
}
// Everything masked; and invalid, zero divide and overflow unmasked, as in
// the program's word.
constexpr std::uint16_t maskedWord(int mode) {
  return static_cast<std::uint16_t>(0x003F | modeBits(mode));
}
constexpr std::uint16_t trappingWord(int mode) {
  return static_cast<std::uint16_t>(0x1032 | modeBits(mode));
}

// The model's outcome under c.control with every exception masked.
Outcome runModel(const Case& c);

// Which failure the model raises under the trapping word of the same mode:
// 0 for none, else the flag of the failure (invalid, zero divide, overflow);
// `value` receives the result when none is raised.
unsigned modelFailure(const Case& c, Outcome& value);

// The failure the x87 would raise under a trapping word, from the flags of
// its masked outcome.
constexpr unsigned expectedFailure(unsigned flags) {
  return (flags & 0x01) != 0 ? 0x01u : (flags & 0x04) != 0 ? 0x04u : flags & 0x08u;
}

// The model against the x87's masked outcome `want` for c: with every
// exception masked, all of it; under the trapping word of the same mode, the
// failure the x87's flags call for, or else the same value. Empty when the
// model agrees, else what differs, for a test's message.
std::string disagreement(const Case& c, const Outcome& want);

class Generator {
 public:
  Generator(std::uint64_t seed, Operation operation) : state_(seed), operation_(operation) {}
  // The operands of the next case (the control word is the caller's).
  Case next();

 private:
  std::uint64_t random();
  std::uint64_t below(std::uint64_t bound) { return random() % bound; }
  std::uint64_t pattern();
  Extended structured();
  Extended weightedRandom();
  Extended nonCanonical();
  Extended operand();
  void targeted(Case& c);

  std::uint64_t state_;
  Operation operation_;
};

// The results that are zero, whose sign the rounding field decides or the
// operands' signs do, under every precision and rounding field with every
// exception masked: +-0 + +-0 and +-0 - +-0, x - x and x + (-x), (+-0) x
// (+-finite) in either order, +-0 / +-finite, and the square roots of +-0;
// the finite operands run from the smallest denormal to the largest value.
std::vector<Case> signedZeroCases();

// The sign of the zero that such a case gives, by the rules of the standard
// for binary floating point: a sum of opposite signs (or a difference of
// equal ones) is +0 except when rounding down; a sum of equal signs keeps
// it; a product or quotient has the two signs' exclusive or; the root of a
// zero is that zero.
bool zeroIsNegative(const Case& c);

// One case and its outcome as a line of text, and back.
std::string formatLine(const Case& c, const Outcome& outcome);
bool parseLine(const std::string& line, Case& c, Outcome& outcome);
std::string describe(const Case& c);
std::string describe(const Outcome& outcome);

}  // namespace unitcases

#endif  // ANGLES_TESTS_UNIT_CASES_H
