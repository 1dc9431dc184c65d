// The result line's writers, inline for the batch conversion's loop over a
// group of moves, where a call per line would save and restore its
// registers line after line. result_line.cpp gives them to everyone else.
#ifndef ANGLES_APP_RESULT_TEXT_H
#define ANGLES_APP_RESULT_TEXT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "angles/app/result_line.h"
#include "angles/direction_angles.h"
#include "src/angles/wide/compiler_support.h"
#include "src/app/decimal_text.h"

namespace angles::app::writer {

template <std::size_t N>
ANGLES_ALWAYS_INLINE char* appendText(const char (&text)[N], char* out) {
  std::memcpy(out, text, N - 1);
  return out + (N - 1);
}

ANGLES_ALWAYS_INLINE char* appendPoint(Point p, char* out) {
  out = decimal::appendDecimal(p.x, out);
  *out++ = ',';
  out = decimal::appendDecimal(p.y, out);
  *out++ = ',';
  return decimal::appendDecimal(p.z, out);
}

// Each angle 0..360 and the text that follows it in the result line, in
// eight bytes stored whole, their last the length of what is kept (at most
// seven): what comes next is written over the rest.
struct AngleTails {
  static constexpr std::int32_t kLargest = 360;
  char of[kLargest + 1][8];
  template <std::size_t N>
  constexpr explicit AngleTails(const char (&tail)[N]) : of() {
    static_assert(3 + N - 1 <= 7, "an angle and its tail in seven bytes");
    for (std::int32_t a = 0; a <= kLargest; ++a) {
      char* text = of[a];
      std::size_t size = 0;
      if (a >= 100) text[size++] = static_cast<char>('0' + a / 100);
      if (a >= 10) text[size++] = static_cast<char>('0' + a / 10 % 10);
      text[size++] = static_cast<char>('0' + a % 10);
      for (std::size_t k = 0; k + 1 < N; ++k) text[size++] = tail[k];
      text[7] = static_cast<char>(size);
    }
  }
};
inline constexpr AngleTails kUxTails(" uY=");
inline constexpr AngleTails kUyTails("\r\n");

// Writes one of the tails, and the end of what it keeps.
ANGLES_ALWAYS_INLINE char* appendTail(const char (&tail)[8], char* out) {
  std::memcpy(out, tail, 8);
  return out + tail[7];
}

// The angles and the text around them. Angles in 0..360 (all that the
// computation gives) are written as three stores of eight bytes, each over
// the unused end of the one before; the last passes the line's end by at
// most five bytes, within the room of a line whose angles could be any
// number.
ANGLES_ALWAYS_INLINE char* appendAngles(std::int32_t uX, std::int32_t uY, char* out) {
  const auto largest = static_cast<std::uint32_t>(AngleTails::kLargest);
  // Both in range (as unsigned, a negative angle is out of it), tested at
  // once: neither test is worth a branch of its own.
  if (std::max(static_cast<std::uint32_t>(uX), static_cast<std::uint32_t>(uY)) <= largest) {
    std::memcpy(out, "]: uX=\0", 8);
    out = appendTail(kUxTails.of[uX], out + 6);
    return appendTail(kUyTails.of[uY], out);
  }
  out = appendText("]: uX=", out);
  out = decimal::appendAngle(uX, out);
  out = appendText(" uY=", out);
  out = decimal::appendAngle(uY, out);
  return appendText("\r\n", out);
}

// The text between the points, in a store of eight bytes whose last two
// the end point's text writes over (it has at least five bytes, and the
// angles' text follows it).
ANGLES_ALWAYS_INLINE char* appendOpening(char* out) {
  std::memcpy(out, "] => [\0", 8);
  return out + 6;
}

// appendResultLine. Each number writes at most 11 bytes from where it
// starts, and each starts no later than in the longest line, so no write
// passes kResultLineRoom. The position is passed along by value: a char
// store may alias anything in memory, so a position kept there would be
// reloaded after every byte.
ANGLES_ALWAYS_INLINE char* appendResultLine(Point startPoint, Point endPoint, std::int32_t uX,
                                            std::int32_t uY, char* out) {
  *out++ = '[';
  out = appendPoint(startPoint, out);
  out = appendOpening(out);
  out = appendPoint(endPoint, out);
  return appendAngles(uX, uY, out);
}

// appendResultLineText: the fields as they stand, the first three with
// their two separators in one copy, the separators then made commas, and
// so for the last three. The longest texts, 35 bytes each, end where the
// longest formatted points end, and the angles are written alike, so no
// write passes kResultLineRoom here either.
ANGLES_ALWAYS_INLINE char* appendResultLineText(const MoveText& text, std::int32_t uX,
                                                std::int32_t uY, char* out) {
  const std::size_t e0 = text.ends[0];
  const std::size_t e1 = text.ends[1];
  const std::size_t e2 = text.ends[2];
  const std::size_t e3 = text.ends[3];
  const std::size_t e4 = text.ends[4];
  const std::size_t e5 = text.ends[5];
  *out++ = '[';
  decimal::copyShort(out, text.bytes, e2);
  out[e0] = ',';
  out[e1] = ',';
  out = appendOpening(out + e2);
  const std::size_t second = e5 - e2 - 1;
  decimal::copyShort(out, text.bytes + e2 + 1, second);
  out[e3 - e2 - 1] = ',';
  out[e4 - e2 - 1] = ',';
  return appendAngles(uX, uY, out + second);
}

}  // namespace angles::app::writer

#endif  // ANGLES_APP_RESULT_TEXT_H
