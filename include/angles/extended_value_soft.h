// The extended real held as its two fields, for the software model of the
// unit (extended_unit_soft.h). Holding the fields rather than the ten bytes of
// the memory format means a value is the same on every CPU, whatever its byte
// order.
#ifndef ANGLES_EXTENDED_VALUE_SOFT_H
#define ANGLES_EXTENDED_VALUE_SOFT_H

#include <cstdint>

namespace angles::soft {

class Extended {
 public:
  constexpr Extended() = default;

  // Any 80-bit encoding, canonical or not, from its fields: the model sees
  // exactly the bits the x87 would load from memory.
  static constexpr Extended fromBits(std::uint16_t signExponent, std::uint64_t significand) {
    return Extended(signExponent, significand);
  }

  constexpr std::uint64_t significand() const { return significand_; }
  constexpr std::uint16_t signExponent() const { return signExponent_; }

  friend constexpr bool operator==(Extended a, Extended b) {
    return a.significand_ == b.significand_ && a.signExponent_ == b.signExponent_;
  }
  friend constexpr bool operator!=(Extended a, Extended b) { return !(a == b); }

 private:
  constexpr Extended(std::uint16_t signExponent, std::uint64_t significand)
      : significand_(significand), signExponent_(signExponent) {}
  std::uint64_t significand_ = 0;
  std::uint16_t signExponent_ = 0;
};

}  // namespace angles::soft

#endif  // ANGLES_EXTENDED_VALUE_SOFT_H
