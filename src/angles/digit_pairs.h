// "00" .. "99": two decimal digits at a time, for the decimal texts the
// explanation writes.
#ifndef ANGLES_DIGIT_PAIRS_H
#define ANGLES_DIGIT_PAIRS_H

#include <cstddef>
#include <cstdint>

namespace angles::detail {

struct DigitPairs {
  char pair[200];
  constexpr DigitPairs() : pair() {
    for (std::size_t i = 0; i < 100; ++i) {
      pair[2 * i] = static_cast<char>('0' + i / 10);
      pair[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};

inline constexpr DigitPairs kDigitPairs;

// The two digits of v (below 100).
inline const char* digitPair(std::uint64_t v) { return &kDigitPairs.pair[std::size_t{2} * v]; }

}  // namespace angles::detail

#endif  // ANGLES_DIGIT_PAIRS_H
