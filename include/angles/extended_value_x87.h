// The extended real held as an x87 `long double`, whose first ten bytes in
// memory are exactly the 80-bit format: significand, then sign and exponent.
// Holding the native value (rather than its bytes) keeps values in the unit's
// registers from one operation to the next, with no round trip through memory.
#ifndef ANGLES_EXTENDED_VALUE_X87_H
#define ANGLES_EXTENDED_VALUE_X87_H

#include <cstdint>
#include <cstring>
#include <limits>

namespace angles::x87 {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the x87 unit layer needs long double to be the 80-bit format");
static_assert(std::numeric_limits<long double>::max_exponent == 16384,
              "the x87 unit layer needs long double to be the 80-bit format");

class Extended {
 public:
  constexpr Extended() = default;

  // A normal value or zero from its fields. At compile time it is built as
  // significand * 2^(exponent - 16383 - 63) by doublings or halvings, exact in
  // the compiler's 64-bit arithmetic. At run time the bytes are copied: the
  // unit's arithmetic would round each halving to the precision in force.
  static constexpr Extended fromBits(std::uint16_t signExponent, std::uint64_t significand) {
    if (!__builtin_is_constant_evaluated()) {
      long double value = 0.0L;
      std::memcpy(&value, &significand, sizeof significand);
      std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &signExponent, sizeof signExponent);
      return Extended(value);
    }
    long double value = static_cast<long double>(significand);  // exact: 64 bits
    if (significand != 0) {
      for (int e = (signExponent & 0x7FFF) - 16383 - 63; e != 0; e += e > 0 ? -1 : 1) {
        value = e > 0 ? value * 2 : value / 2;
      }
    }
    return Extended((signExponent & 0x8000) != 0 ? -value : value);
  }

  std::uint64_t significand() const {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value_, sizeof bits);
    return bits;
  }

  std::uint16_t signExponent() const {
    std::uint16_t bits = 0;
    std::memcpy(&bits, reinterpret_cast<const unsigned char*>(&value_) + 8, sizeof bits);
    return bits;
  }

  // For the unit layer.
  constexpr long double native() const { return value_; }
  static constexpr Extended fromNative(long double value) { return Extended(value); }

  friend bool operator==(Extended a, Extended b) {
    return a.significand() == b.significand() && a.signExponent() == b.signExponent();
  }
  friend bool operator!=(Extended a, Extended b) { return !(a == b); }

 private:
  constexpr explicit Extended(long double value) : value_(value) {}
  long double value_ = 0.0L;
};

}  // namespace angles::x87

#endif  // ANGLES_EXTENDED_VALUE_X87_H
