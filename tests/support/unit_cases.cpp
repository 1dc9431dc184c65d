#include "unit_cases.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include <utility>

#include "angles/extended_math.h"
#include "convert_to_nearest.h"
#include "src/angles/wide/compiler_support.h"
#include "src/angles/wide/wide_unsigned.h"

namespace unitcases {

namespace soft = angles::soft;

namespace {

constexpr std::uint64_t kIntegerBit = 0x8000000000000000u;
constexpr std::uint64_t kQuietBit = 0x4000000000000000u;
constexpr std::uint16_t kBias = 16383;

const char* const kNames[kOperationCount] = {
    "add",        "subtract",        "multiply",         "divide",
    "squareRoot", "fromInt64",       "convertToNearest", "convertTowardZero",
    "loadPi",     "magnitudeAtMost", "magnitudeBelow",   "isNegative",
};

// Biased exponents, as TestFloat picks them for the 80-bit format: the
// denormal field and the bottom of the range, around 1 (+-1, +-2, +-64), the
// top of the range and the infinity/NaN field, and the middle of each half
// (whose squares and quotients reach the ends).
const std::uint16_t kExponents[] = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0040, 0x1FFF, 0x2000, 0x2001, 0x3FBE, 0x3FBF,
    0x3FC0, 0x3FFC, 0x3FFD, 0x3FFE, 0x3FFF, 0x4000, 0x4001, 0x4002, 0x403D, 0x403E,
    0x403F, 0x4040, 0x5FFE, 0x5FFF, 0x6000, 0x7FFC, 0x7FFD, 0x7FFE, 0x7FFF,
};

constexpr int kPrecisions[] = {24, 53, 64};

constexpr Extended make(bool negative, std::uint32_t field, std::uint64_t significand) {
  return Extended::fromBits(
      static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | (field & 0x7FFFu)), significand);
}

}  // namespace

const char* name(Operation operation) { return kNames[static_cast<int>(operation)]; }

bool parseOperation(const std::string& text, Operation& operation) {
  for (int i = 0; i < kOperationCount; ++i) {
    if (text == kNames[i]) {
      operation = static_cast<Operation>(i);
      return true;
    }
  }
  return false;
}

// ---- the model ----

namespace {

Outcome ofValue(Extended x, unsigned flags) { return {x.signExponent(), x.significand(), flags}; }
Outcome ofInteger(std::int64_t x, unsigned flags) {
  return {0, static_cast<std::uint64_t>(x), flags};
}

Outcome evaluate(const Case& c) {
  const auto flags = [] { return static_cast<unsigned>(soft::readStatusFlags()); };
  switch (c.operation) {
    case Operation::kAdd: {
      const Extended r = soft::add(c.a, c.b);
      return ofValue(r, flags());
    }
    case Operation::kSubtract: {
      const Extended r = soft::subtract(c.a, c.b);
      return ofValue(r, flags());
    }
    case Operation::kMultiply: {
      const Extended r = soft::multiply(c.a, c.b);
      return ofValue(r, flags());
    }
    case Operation::kDivide: {
      const Extended r = soft::divide(c.a, c.b);
      return ofValue(r, flags());
    }
    case Operation::kSquareRoot: {
      const Extended r = soft::squareRoot(c.a);
      return ofValue(r, flags());
    }
    case Operation::kFromInt64:
      return ofValue(soft::fromInt64(c.integer), flags());
    case Operation::kConvertToNearest: {
      const std::int64_t r = unitprobes::convertToNearest(c.a);
      return ofInteger(r, flags());
    }
    case Operation::kConvertTowardZero: {
      const std::uint16_t before = soft::readControlWord();
      const std::int64_t r = soft::convertTowardZero(c.a);
      const unsigned restored = soft::readControlWord() == before ? 0u : kModelWordNotRestored;
      return ofInteger(r, flags() | restored);
    }
    case Operation::kLoadPi:
      return ofValue(soft::loadPi(), flags());
    case Operation::kMagnitudeAtMost: {
      const bool r = soft::magnitudeAtMost(c.a, c.b);
      return {0, r ? 1u : 0u, flags()};
    }
    case Operation::kMagnitudeBelow: {
      const bool r = soft::magnitudeBelow(c.a, c.b);
      return {0, r ? 1u : 0u, flags()};
    }
    case Operation::kIsNegative: {
      const bool r = soft::isNegative(c.a);
      return {0, r ? 1u : 0u, flags()};
    }
  }
  return {};
}

}  // namespace

Outcome runModel(const Case& c) {
  soft::resetEnvironment(static_cast<std::uint16_t>(c.control | 0x3F));
  return evaluate(c);
}

unsigned modelFailure(const Case& c, Outcome& value) {
  soft::resetEnvironment(static_cast<std::uint16_t>((c.control & ~0x3F) | 0x32));
  try {
    value = evaluate(c);
    return 0;
  } catch (const angles::EInvalidOp&) {
    return 0x01;
  } catch (const angles::EDivisionByZero&) {
    return 0x04;
  } catch (const angles::EFloatOverflow&) {
    return 0x08;
  }
}

std::string disagreement(const Case& c, const Outcome& want) {
  const Outcome got = runModel(c);
  if (!(got == want)) return "masked:\n  x87   " + describe(want) + "\n  model " + describe(got);
  Outcome value{};
  const unsigned raised = modelFailure(c, value);
  const unsigned expected = expectedFailure(want.flags);
  const bool sameValue = value.signExponent == want.signExponent && value.bits == want.bits;
  if (raised == expected && (raised != 0 || sameValue)) return {};
  std::string text = "unmasked: x87 flags " + std::to_string(want.flags) + ", failure expected " +
                     std::to_string(expected) + ", model raised " + std::to_string(raised);
  if (raised == 0) text += ", model value " + describe(value);
  return text;
}

// ---- the generator ----

std::uint64_t Generator::random() {
  // splitmix64: a full-period, well-mixed sequence from a counter.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// TestFloat's kinds of significand: single bits, runs of ones from the top or
// the bottom, runs in the middle, all ones, all ones with one hole, and
// alternating bits; or plain random bits.
std::uint64_t Generator::pattern() {
  const auto k = static_cast<unsigned>(below(64));
  const auto j = static_cast<unsigned>(below(64));
  switch (below(8)) {
    case 0:
      return std::uint64_t{1} << k;
    case 1:
      return ~std::uint64_t{0} << k;
    case 2:
      return ~std::uint64_t{0} >> k;
    case 3:
      return (~std::uint64_t{0} >> k) & (~std::uint64_t{0} << j);
    case 4:
      return ~std::uint64_t{0};
    case 5:
      return ~(std::uint64_t{1} << k);
    case 6:
      return (below(2) != 0 ? 0xAAAAAAAAAAAAAAAAu : 0x5555555555555555u) >> k;
    default:
      return random();
  }
}

Extended Generator::structured() {
  const std::uint16_t field = kExponents[below(sizeof kExponents / sizeof kExponents[0])];
  const bool negative = below(2) != 0;
  std::uint64_t m = pattern();
  if (field == 0) {
    switch (below(4)) {
      case 0:
        return make(negative, 0, 0);  // zero
      case 1:
        return make(negative, 0, m | kIntegerBit);  // pseudo-denormal
      default:
        return make(negative, 0, m & ~kIntegerBit);  // denormal (or zero)
    }
  }
  if (field == 0x7FFF) {
    switch (below(3)) {
      case 0:
        return make(negative, field, kIntegerBit);  // infinity
      case 1:
        return make(negative, field, kIntegerBit | kQuietBit | (m >> 2));
      default: {  // signalling: some payload bit must be set
        const std::uint64_t payload = (m >> 2) != 0 ? m >> 2 : 1;
        return make(negative, field, kIntegerBit | payload);
      }
    }
  }
  return make(negative, field, m | kIntegerBit);
}

// A random exponent near one of the table's (or anywhere), random bits.
Extended Generator::weightedRandom() {
  const bool negative = below(2) != 0;
  std::int32_t field = 0;
  if (below(4) == 0) {
    field = static_cast<std::int32_t>(below(0x7FFF));
  } else {
    field = kExponents[below(sizeof kExponents / sizeof kExponents[0])] +
            static_cast<std::int32_t>(below(9)) - 4;
    if (field < 0) field = 0;
    if (field > 0x7FFE) field = 0x7FFE;
  }
  const std::uint64_t m = below(3) == 0 ? pattern() : random();
  if (field == 0) return make(negative, 0, m & ~kIntegerBit);
  return make(negative, static_cast<std::uint32_t>(field), m | kIntegerBit);
}

// Encodings the x87 rejects (unnormals, pseudo-infinity, pseudo-NaN) and the
// pseudo-denormal it accepts.
Extended Generator::nonCanonical() {
  const bool negative = below(2) != 0;
  const std::uint64_t m = pattern() & ~kIntegerBit;
  switch (below(4)) {
    case 0:
      return make(negative, static_cast<std::uint32_t>(1 + below(0x7FFE)), m);  // unnormal
    case 1:
      return make(negative, 0x7FFF, 0);  // pseudo-inf
    case 2:
      return make(negative, 0x7FFF, m != 0 ? m : 1);  // pseudo-NaN
    default:
      return make(negative, 0, m | kIntegerBit);  // pseudo-denormal
  }
}

Extended Generator::operand() {
  const std::uint64_t r = below(100);
  if (r < 4) return nonCanonical();
  if (r < 55) return structured();
  return weightedRandom();
}

namespace {

// A (bits)-bit odd number: a midpoint between neighbours of one bit less.
std::uint64_t oddWithBits(std::uint64_t random, int bits) {
  const std::uint64_t top = std::uint64_t{1} << (bits - 1);
  return (random & (top - 1)) | top | 1u;
}

// The top 64 bits of the 128-bit product, normalised; the exponent
// adjustment (0 or 1) in `shift`.
std::uint64_t topOfProduct(std::uint64_t a, std::uint64_t b, int& lost) {
  const angles::wide::UInt128 p = angles::wide::multiply(a, b);
  if ((p.high & kIntegerBit) != 0) {
    lost = 0;
    return p.high;
  }
  lost = 1;
  return (p.high << 1) | (p.low >> 63);
}

std::uint32_t clampField(std::int64_t field) {
  return static_cast<std::uint32_t>(field < 1 ? 1 : field > 0x7FFE ? 0x7FFE : field);
}

}  // namespace

// The hard cases of each operation, at a random one of the three precisions.
void Generator::targeted(Case& c) {
  const int p = kPrecisions[below(3)];
  const auto drop = static_cast<unsigned>(64 - p);
  const bool negative = below(2) != 0;
  // Around 1 mostly; near the bottom or the top of the range at times.
  const std::uint64_t where = below(8);
  const std::int64_t base = where == 0   ? 1 + static_cast<std::int64_t>(below(80))
                            : where == 1 ? 0x7FFE - static_cast<std::int64_t>(below(80))
                                         : kBias - 8 + static_cast<std::int64_t>(below(16));
  switch (c.operation) {
    case Operation::kAdd:
    case Operation::kSubtract: {
      // a representable at p bits; b half a unit of a's last place (a tie),
      // or just above or below it, or a whole unit, of either sign. With a's
      // kept bits all ones the rounding carries out of the top.
      std::uint64_t m = (random() | kIntegerBit) & (~std::uint64_t{0} << drop);
      if (below(3) == 0) m = ~std::uint64_t{0} << drop;
      const std::uint32_t fa = clampField(base);
      const std::int64_t fb = static_cast<std::int64_t>(fa) - p + (below(4) == 0 ? 1 : 0);
      std::uint64_t mb = kIntegerBit;
      switch (below(4)) {
        case 0:
          mb |= 1;
          break;
        case 1:
          mb = ~std::uint64_t{0};
          break;
        default:
          break;
      }
      c.a = make(negative, fa, m);
      c.b = fb >= 1
                ? make(below(2) != 0, static_cast<std::uint32_t>(fb), mb)
                : make(below(2) != 0, 0, mb >> static_cast<unsigned>(1 - fb > 63 ? 63 : 1 - fb));
      if (below(4) == 0) {
        // cancellation: b within a few units of -a
        c.b = make(!negative, fa + static_cast<std::uint32_t>(below(2)),
                   (m - below(4)) | kIntegerBit);
      }
      if (below(2) != 0) std::swap(c.a, c.b);
      break;
    }
    case Operation::kMultiply: {
      // Two odd factors whose product has p + 1 or p + 2 bits: a tie, or a
      // quarter off one.
      const int bitsA = 2 + static_cast<int>(below(static_cast<std::uint64_t>(p) - 2));
      const int bitsB = p + 1 - bitsA + static_cast<int>(below(2));
      const std::uint64_t ma = oddWithBits(random(), bitsA) << (64 - bitsA);
      const std::uint64_t mb = oddWithBits(random(), bitsB) << (64 - bitsB);
      const std::int64_t half = base / 2 + kBias / 2;
      c.a = make(negative, clampField(half + static_cast<std::int64_t>(below(3))), ma);
      c.b = make(below(2) != 0,
                 clampField(base - half + kBias - 1 + static_cast<std::int64_t>(below(3))), mb);
      if (below(4) == 0) c.a = make(negative, clampField(half), ~std::uint64_t{0} << drop);
      break;
    }
    case Operation::kDivide: {
      // a = q b (+- one unit of a), q a midpoint of the precision: an exact
      // tie where q b fits 64 bits, otherwise a quotient within about 2^-64
      // of one (at 64 bits q = m + 1/2, a = m b + b / 2).
      std::uint64_t mb = below(2) != 0 ? random() | kIntegerBit
                                       : oddWithBits(random(), 1 + static_cast<int>(below(12)));
      mb <<= static_cast<unsigned>(angles::compiler::leadingZeros(mb));
      const int qBits = p < 64 ? p + 1 : 64;
      const std::uint64_t q = oddWithBits(random(), qBits) << (64 - qBits);
      angles::wide::UInt128 product = angles::wide::multiply(q, mb);
      if (p == 64) product = angles::wide::add(product, angles::wide::UInt128{0, mb >> 1});
      std::uint64_t ma = (product.high & kIntegerBit) != 0
                             ? product.high
                             : (product.high << 1) | (product.low >> 63);
      ma += below(3) - 1;
      ma |= kIntegerBit;
      const std::uint32_t fb = clampField(kBias + static_cast<std::int64_t>(below(5)) - 2);
      c.b = make(below(2) != 0, fb, mb);
      c.a = make(negative, clampField(base + static_cast<std::int64_t>(below(2))), ma);
      break;
    }
    case Operation::kSquareRoot: {
      // The square of a midpoint at precision p (exact when it fits 64
      // bits), or the top bits of the square of a 65-bit one, +- one unit.
      const int bits = p < 64 ? p + 1 : 64;
      const std::uint64_t mid = oddWithBits(random(), bits) << (64 - bits);
      int lost = 0;
      std::uint64_t m = topOfProduct(mid, mid, lost);
      if (p == 64) {
        // (mid + 1/2)^2 = mid^2 + mid + 1/4: its top 64 bits and neighbours
        const angles::wide::UInt128 square =
            angles::wide::add(angles::wide::multiply(mid, mid), angles::wide::UInt128{0, mid});
        m = (square.high & kIntegerBit) != 0 ? square.high
                                             : (square.high << 1) | (square.low >> 63);
        lost = (square.high & kIntegerBit) != 0 ? 0 : 1;
      }
      m += below(3) - 1;
      m |= kIntegerBit;
      // The root is the midpoint when the exponent's parity matches the
      // square's scale (kBias is odd: an even field is an odd power of two).
      const std::int64_t field = 2 * (base / 2) + lost + (below(8) == 0 ? 1 : 0);
      c.a = make(below(16) == 0, clampField(field), m);
      break;
    }
    case Operation::kFromInt64: {
      const auto bits = static_cast<unsigned>(below(64));
      c.integer = static_cast<std::int64_t>(random() >> bits) * (below(2) != 0 ? -1 : 1);
      if (below(16) == 0) c.integer = INT64_MIN;
      break;
    }
    case Operation::kConvertToNearest:
    case Operation::kConvertTowardZero: {
      // Integers, halves and values a unit beside them, up to 2^63 and past.
      const auto integerBits = static_cast<std::int64_t>(below(68)) - 2;
      std::uint64_t m = random() | kIntegerBit;
      if (integerBits > 0 && integerBits < 64) {
        const auto fractionBits = static_cast<unsigned>(64 - integerBits);
        const std::uint64_t half = std::uint64_t{1} << (fractionBits - 1);
        switch (below(4)) {
          case 0:
            m = (m & ~((half << 1) - 1)) | half;
            break;  // exactly halfway
          case 1:
            m = (m & ~((half << 1) - 1)) | half | 1;
            break;  // just above
          case 2:
            m = ((m & ~((half << 1) - 1)) | half) - 1;
            break;  // just below
          default:
            break;
        }
        m |= kIntegerBit;
      }
      if (integerBits == 64 && below(2) != 0) m = kIntegerBit;  // +-2^63
      c.a = make(negative, static_cast<std::uint32_t>(kBias + integerBits - 1), m);
      break;
    }
    case Operation::kMagnitudeAtMost:
    case Operation::kMagnitudeBelow: {
      // Equal magnitudes and neighbours.
      c.a = operand();
      const std::uint64_t step = below(3);
      c.b = Extended::fromBits(static_cast<std::uint16_t>(c.a.signExponent() ^ (below(2) << 15)),
                               c.a.significand() + step - 1);
      break;
    }
    case Operation::kLoadPi:
    case Operation::kIsNegative:
      break;
  }
}

Case Generator::next() {
  Case c{operation_, 0, operand(), operand(), 0};
  if (operation_ == Operation::kFromInt64) {
    const auto bits = static_cast<unsigned>(below(64));
    c.integer = static_cast<std::int64_t>(random() >> bits);
    if (below(2) != 0) c.integer = -c.integer;
  }
  if (below(10) < 3) targeted(c);
  return c;
}

std::vector<Case> signedZeroCases() {
  // Finite magnitudes: the smallest denormal, the smallest normal, 1, 3, a
  // value with every significand bit set, the largest.
  const Extended finite[] = {make(false, 0, 1),
                             make(false, 1, kIntegerBit),
                             make(false, kBias, kIntegerBit),
                             make(false, kBias + 1, 0xC000000000000000u),
                             make(false, kBias + 40, ~std::uint64_t{0}),
                             make(false, 0x7FFE, ~std::uint64_t{0})};
  const auto negated = [](Extended x) {
    return Extended::fromBits(static_cast<std::uint16_t>(x.signExponent() ^ 0x8000u),
                              x.significand());
  };
  std::vector<Case> operands;
  const auto add = [&operands](Operation operation, Extended a, Extended b) {
    operands.push_back(Case{operation, 0, a, b, 0});
  };
  for (const bool negativeA : {false, true}) {
    const Extended zeroA = make(negativeA, 0, 0);
    for (const bool negativeB : {false, true}) {
      const Extended zeroB = make(negativeB, 0, 0);
      add(Operation::kAdd, zeroA, zeroB);
      add(Operation::kSubtract, zeroA, zeroB);
      for (Extended x : finite) {
        if (negativeB) x = negated(x);
        add(Operation::kMultiply, zeroA, x);
        add(Operation::kMultiply, x, zeroA);
        add(Operation::kDivide, zeroA, x);
      }
    }
    add(Operation::kSquareRoot, zeroA, make(false, 0, 0));
    for (Extended x : finite) {
      if (negativeA) x = negated(x);
      add(Operation::kSubtract, x, x);
      add(Operation::kAdd, x, negated(x));
    }
  }
  std::vector<Case> cases;
  for (const Case& c : operands) {
    for (int mode = 0; mode < kModeCount; ++mode) {
      cases.push_back(c);
      cases.back().control = maskedWord(mode);
    }
  }
  return cases;
}

bool zeroIsNegative(const Case& c) {
  const bool a = c.a.signExponent() >= 0x8000u;
  const bool b = c.b.signExponent() >= 0x8000u;
  const bool roundingDown = ((c.control >> 10) & 3) == 1;
  switch (c.operation) {
    case Operation::kAdd:
      return a == b ? a : roundingDown;
    case Operation::kSubtract:
      return a != b ? a : roundingDown;
    case Operation::kMultiply:
    case Operation::kDivide:
      return a != b;
    default:  // the square root of a zero is that zero
      return a;
  }
}

// ---- text ----

std::string formatLine(const Case& c, const Outcome& outcome) {
  char line[200];
  std::snprintf(line, sizeof line,
                "%s %04X %04X:%016" PRIX64 " %04X:%016" PRIX64 " %" PRIX64 " -> %04X:%016" PRIX64
                " %02X",
                name(c.operation), static_cast<unsigned>(c.control),
                static_cast<unsigned>(c.a.signExponent()), c.a.significand(),
                static_cast<unsigned>(c.b.signExponent()), c.b.significand(),
                static_cast<std::uint64_t>(c.integer), static_cast<unsigned>(outcome.signExponent),
                outcome.bits, outcome.flags);
  return line;
}

bool parseLine(const std::string& line, Case& c, Outcome& outcome) {
  char operation[32];
  unsigned control = 0, aSE = 0, bSE = 0, rSE = 0, flags = 0;
  std::uint64_t aSig = 0, bSig = 0, integer = 0, bits = 0;
  if (std::sscanf(
          line.c_str(),
          "%31s %4X %4X:%16" SCNx64 " %4X:%16" SCNx64 " %16" SCNx64 " -> %4X:%16" SCNx64 " %2X",
          operation, &control, &aSE, &aSig, &bSE, &bSig, &integer, &rSE, &bits, &flags) != 10) {
    return false;
  }
  if (!parseOperation(operation, c.operation)) return false;
  c.control = static_cast<std::uint16_t>(control);
  c.a = Extended::fromBits(static_cast<std::uint16_t>(aSE), aSig);
  c.b = Extended::fromBits(static_cast<std::uint16_t>(bSE), bSig);
  c.integer = static_cast<std::int64_t>(integer);
  outcome = {static_cast<std::uint16_t>(rSE), bits, flags};
  return true;
}

std::string describe(const Case& c) {
  char text[160];
  std::snprintf(text, sizeof text,
                "%s under %04X of %04X:%016" PRIX64 ", %04X:%016" PRIX64 " (integer %" PRId64 ")",
                name(c.operation), static_cast<unsigned>(c.control),
                static_cast<unsigned>(c.a.signExponent()), c.a.significand(),
                static_cast<unsigned>(c.b.signExponent()), c.b.significand(), c.integer);
  return text;
}

std::string describe(const Outcome& outcome) {
  char text[80];
  std::snprintf(text, sizeof text, "%04X:%016" PRIX64 " flags %02X",
                static_cast<unsigned>(outcome.signExponent), outcome.bits, outcome.flags);
  return text;
}

namespace {
std::uint64_t environmentNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 0) : fallback;
}
}  // namespace

std::uint64_t differentialPairs(Operation operation) {
  return operation == Operation::kLoadPi ? 1
                                         : environmentNumber("ANGLES_DIFFERENTIAL_PAIRS", 200000);
}

std::uint64_t differentialSeed(Operation operation) {
  return environmentNumber("ANGLES_DIFFERENTIAL_SEED", 0x5EED0007u) * 31 +
         static_cast<std::uint64_t>(operation);
}

}  // namespace unitcases
