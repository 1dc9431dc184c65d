/*
 * Turns one argument or field into a signed 32-bit coordinate. parseCoordinate skips leading
 * blanks, takes an optional sign and then an optional base prefix, and leaves the digits to
 * gatherDigits, which stops at the first fault. The magnitude is gathered unsigned in 64 bits;
 * sign and two's-complement reading are applied only once it is accepted.
 */
#include "angles/app/coordinate.h"

#include <cstring>

namespace angles::app {

namespace {

// Not below any base used here, so the one test against kBase rejects both non-digits and digits
// too large for the base, such as 8 after '&'.
constexpr unsigned kNotADigit = 99;

constexpr unsigned digitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10u;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10u;
  return kNotADigit;
}

// digitValue for every byte, looked up rather than tested range by range.
struct DigitValues {
  unsigned char of[256];
  constexpr DigitValues() : of() {
    for (unsigned c = 0; c < 256; ++c) {
      of[c] = static_cast<unsigned char>(digitValue(static_cast<unsigned char>(c)));
    }
  }
};
constexpr DigitValues kDigitValues;

// The digits from `i` on, gathered into the magnitude; the base is a
// template argument so that the multiplication is by a constant.
template <unsigned kBase>
CoordinateParse gatherDigits(std::string_view text, std::size_t i, std::uint64_t limit,
                             std::uint64_t& magnitude) {
  for (const std::size_t end = text.size(); i < end; ++i) {
    const unsigned digit = kDigitValues.of[static_cast<unsigned char>(text[i])];
    if (digit >= kBase) return {ParseOutcome::badDigit, 0};
    magnitude = magnitude * kBase + digit;
    // Checked after each digit, so whichever fault comes first from the left decides the outcome.
    if (magnitude > limit) return {ParseOutcome::outOfRange, 0};
  }
  return {ParseOutcome::accepted, 0};
}

constexpr bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }

// Two's-complement reading of a 32-bit pattern, without relying on an
// implementation-defined narrowing conversion.
constexpr std::int32_t asSigned(std::uint32_t pattern) {
  // For 0xFFFFFFFE the complement is 1, giving -1 - 1 = -2; 0x80000000 gives -2147483647 - 1, with
  // no overflow on the way.
  return pattern <= 0x7FFFFFFFu ? static_cast<std::int32_t>(pattern)
                                : -static_cast<std::int32_t>(~pattern) - 1;
}

}  // namespace

CoordinateParse parseCoordinate(std::string_view text) {
  if (text.size() > kMaxCoordinateLength) return {ParseOutcome::tooLong, 0};

  const auto at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const std::size_t end = text.size();
  std::size_t i = 0;
  while (i < end && isBlank(at(i))) ++i;

  bool negative = false;
  if (i < end && (at(i) == '+' || at(i) == '-')) {
    negative = at(i) == '-';
    ++i;
  }

  unsigned base = 10;
  if (i < end) {
    const unsigned char c = at(i);
    if (c == '$' || c == 'x' || c == 'X') {
      base = 16;
      ++i;
    } else if (c == '0' && i + 1 < end && (at(i + 1) == 'x' || at(i + 1) == 'X')) {
      base = 16;
      i += 2;
    } else if (c == '%') {
      base = 2;
      ++i;
    } else if (c == '&') {
      base = 8;
      ++i;
    }
  }

  // Reached by empty or blank text, a lone sign and a lone prefix such as "0x".
  if (i == end) return {ParseOutcome::noDigits, 0};

  // Prefixed numbers may fill all 32 bits, so $FFFFFFFF reads as -1; in decimal, 2147483648 is
  // accepted only after a '-'.
  const std::uint64_t limit = base != 10 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
  // Never above the limit, so one more digit stays far below 2^64.
  std::uint64_t magnitude = 0;
  CoordinateParse gathered{};
  switch (base) {
    case 10:
      gathered = gatherDigits<10>(text, i, limit, magnitude);
      break;
    case 16:
      gathered = gatherDigits<16>(text, i, limit, magnitude);
      break;
    case 8:
      gathered = gatherDigits<8>(text, i, limit, magnitude);
      break;
    default:
      gathered = gatherDigits<2>(text, i, limit, magnitude);
      break;
  }
  if (!gathered.accepted()) return gathered;

  const auto low = static_cast<std::uint32_t>(magnitude);
  // Unsigned negation wraps modulo 2^32, so -$FFFFFFFF becomes 1.
  const std::uint32_t pattern = negative ? 0u - low : low;
  return {ParseOutcome::accepted, asSigned(pattern)};
}

// Scans at most one byte past the limit: enough for parseCoordinate to answer tooLong, however
// long the argument is.
std::string_view boundedArgument(const char* argument) {
  return {argument, strnlen(argument, kMaxCoordinateLength + 1)};
}

}  // namespace angles::app
