// A deliberately plain second reading of the coordinate syntax, for checking
// parseCoordinate: first the grammar as a whole (blanks, sign, prefix from a
// table, a non-empty run of digits of the base), then the value in a wide
// integer, range-checked and wrapped to 32 bits by arithmetic. Slow and
// obvious; shares nothing with the parser it checks.
#ifndef ANGLES_TESTS_REFERENCE_PARSER_H
#define ANGLES_TESTS_REFERENCE_PARSER_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace reference {

inline std::optional<std::int32_t> parseCoordinate(std::string_view text) {
  if (text.size() > 255) return std::nullopt;

  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  std::string_view rest = text.substr(start);

  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }

  struct Prefix {
    std::string_view text;
    int base;
  };
  static const Prefix kPrefixes[] = {{"0x", 16}, {"0X", 16}, {"$", 16}, {"x", 16},
                                     {"X", 16},  {"%", 2},   {"&", 8}};
  int base = 10;
  for (const Prefix& p : kPrefixes) {
    if (rest.substr(0, p.text.size()) == p.text) {
      base = p.base;
      rest.remove_prefix(p.text.size());
      break;
    }
  }

  static const std::string kDigits = "0123456789abcdef";
  if (rest.empty()) return std::nullopt;
  std::uint64_t value = 0;  // saturates far above any limit
  for (const char ch : rest) {
    char lower = ch;
    if (lower >= 'A' && lower <= 'F') lower = static_cast<char>(lower - 'A' + 'a');
    const std::size_t digit = kDigits.find(lower);
    if (digit == std::string::npos || static_cast<int>(digit) >= base) return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) + digit;
    if (value > (std::uint64_t{1} << 40)) value = std::uint64_t{1} << 40;
  }

  const std::int64_t limit = base != 10 ? 4294967295LL : (negative ? 2147483648LL : 2147483647LL);
  if (static_cast<std::int64_t>(value) > limit) return std::nullopt;
  std::int64_t signedValue =
      negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  // Reduce modulo 2^32 into -2^31 .. 2^31 - 1.
  signedValue = ((signedValue % 4294967296LL) + 4294967296LL) % 4294967296LL;
  if (signedValue >= 2147483648LL) signedValue -= 4294967296LL;
  return static_cast<std::int32_t>(signedValue);
}

}  // namespace reference

#endif  // ANGLES_TESTS_REFERENCE_PARSER_H
