// The software model's view of an 80-bit value: its fields, the operand it
// unpacks into (the class, the sign and, for a finite value, the exponent and
// the normalised significand) and the packing of a result's fields back into
// a value, with the flags the result raised.
#ifndef ANGLES_SOFT_OPERAND_H
#define ANGLES_SOFT_OPERAND_H

#include <cstdint>

#include "angles/extended_value_soft.h"
#include "src/angles/unit/extended_format.h"
#include "src/angles/wide/compiler_support.h"

namespace angles::soft::detail {

using format::kBias;
using format::kIntegerBit;
using format::kMaxExponent;
using format::kQuietBit;
using format::kSignBit;

constexpr std::int32_t exponentField(Extended x) { return format::exponentField(x.signExponent()); }
constexpr bool signBit(Extended x) { return format::signBit(x.signExponent()); }

enum class Kind {
  kZero,
  kFinite,  // normal, denormal or pseudo-denormal
  kInfinity,
  kQuietNaN,
  kSignalingNaN,
  kUnsupported,  // unnormal, pseudo-infinity, pseudo-NaN: invalid operands
};

// An operand as a sign and, for a finite one, value = significand *
// 2^(exponent - 16383 - 63) with the significand normalised (top bit set);
// a denormal's exponent may then lie below 1.
struct Operand {
  Kind kind;
  bool negative;
  bool denormal;  // exponent field 0 with a non-zero significand
  std::int32_t exponent;
  std::uint64_t significand;
};

constexpr Operand unpack(Extended x) {
  const bool negative = signBit(x);
  const std::int32_t field = exponentField(x);
  const std::uint64_t m = x.significand();
  if (field == 0) {
    if (m == 0) return {Kind::kZero, negative, false, 0, 0};
    // A pseudo-denormal (integer bit set) means the same as exponent field 1.
    const int shift = compiler::leadingZeros(m);
    return {Kind::kFinite, negative, true, 1 - shift, m << shift};
  }
  if ((m & kIntegerBit) == 0) return {Kind::kUnsupported, negative, false, field, m};
  if (field == kMaxExponent) {
    if ((m << 1) == 0) return {Kind::kInfinity, negative, false, field, m};
    return {(m & kQuietBit) != 0 ? Kind::kQuietNaN : Kind::kSignalingNaN, negative, false, field,
            m};
  }
  return {Kind::kFinite, negative, false, field, m};
}

constexpr bool isNaN(const Operand& x) {
  return x.kind == Kind::kQuietNaN || x.kind == Kind::kSignalingNaN;
}

constexpr Extended pack(bool negative, std::int32_t exponentField, std::uint64_t significand) {
  return Extended::fromBits(static_cast<std::uint16_t>((negative ? kSignBit : 0) |
                                                       static_cast<std::uint16_t>(exponentField)),
                            significand);
}

constexpr Extended packZero(bool negative) { return pack(negative, 0, 0); }
constexpr Extended packInfinity(bool negative) { return pack(negative, kMaxExponent, kIntegerBit); }

// A result and the kFlag* it raised, in 16 bytes so that it comes back in two
// registers rather than through memory.
struct Result {
  std::uint64_t significand;
  std::uint16_t signExponent;
  std::uint16_t flags;
  constexpr Extended value() const { return Extended::fromBits(signExponent, significand); }
};

constexpr Result makeResult(Extended value, unsigned flags) {
  return {value.significand(), value.signExponent(), static_cast<std::uint16_t>(flags)};
}

constexpr Result withFlags(Result r, unsigned flags) {
  r.flags = static_cast<std::uint16_t>(r.flags | flags);
  return r;
}

}  // namespace angles::soft::detail

#endif  // ANGLES_SOFT_OPERAND_H
