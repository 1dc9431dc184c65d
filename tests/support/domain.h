// The small domain, where every 32-bit step of the original arithmetic is
// exact: unscaled differences (d, c) of one plane with d^2 + c^2 <= 32767,
// and moves (a, b, c) whose two planes (a, c) and (b, c) both lie in it.
#ifndef ANGLES_TESTS_DOMAIN_H
#define ANGLES_TESTS_DOMAIN_H

namespace domain {

inline constexpr int kMaxSquare = 32767;
inline constexpr int kMaxDifference = 181;  // 181^2 = 32761

constexpr bool inDomain(int d, int c) { return d * d + c * c <= kMaxSquare; }

// The largest |d| that keeps (d, c) in the domain; c itself must be in range.
constexpr int reach(int c) {
  int r = 0;
  while (inDomain(r + 1, c)) ++r;
  return r;
}

}  // namespace domain

#endif  // ANGLES_TESTS_DOMAIN_H
