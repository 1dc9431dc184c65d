// The fields of the 80-bit extended format, as every value of either unit
// lays them out: a sign bit and a 15-bit biased exponent in one 16-bit word,
// and a 64-bit significand whose top bit is the explicit integer bit. Read by
// the software model and by the computation's exact decimals, from the word
// itself, so that it serves either unit's value type.
#ifndef ANGLES_EXTENDED_FORMAT_H
#define ANGLES_EXTENDED_FORMAT_H

#include <cstdint>

namespace angles::format {

inline constexpr std::int32_t kBias = 16383;
inline constexpr std::int32_t kMaxExponent = 0x7FFF;  // the exponent field's bits, all set
inline constexpr std::uint16_t kSignBit = 0x8000;
inline constexpr std::uint64_t kIntegerBit = 0x8000000000000000u;
inline constexpr std::uint64_t kQuietBit = 0x4000000000000000u;  // of a NaN

constexpr std::int32_t exponentField(std::uint16_t signExponent) {
  return signExponent & kMaxExponent;
}

constexpr bool signBit(std::uint16_t signExponent) { return (signExponent & kSignBit) != 0; }

// The exponent of the significand's last place: a finite value is
// significand 2^lastPlaceExponent. Field 0 (zero, a denormal or a
// pseudo-denormal) has the scale of field 1.
constexpr std::int32_t lastPlaceExponent(std::uint16_t signExponent) {
  const std::int32_t field = exponentField(signExponent);
  return (field == 0 ? 1 : field) - kBias - 63;
}

}  // namespace angles::format

#endif  // ANGLES_EXTENDED_FORMAT_H
