#include "angles/app/explanation_json.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace angles::app {

namespace {

// "00" .. "99", and each byte's two upper-case hexadecimal digits.
struct DigitTables {
  char pair[200];
  char hex[512];
  constexpr DigitTables() : pair(), hex() {
    for (std::size_t i = 0; i < 100; ++i) {
      pair[2 * i] = static_cast<char>('0' + i / 10);
      pair[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    const char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < 256; ++i) {
      hex[2 * i] = digits[i >> 4];
      hex[2 * i + 1] = digits[i & 15];
    }
  }
};
constexpr DigitTables kTables;

// Each piece is written at `at` and returns its end: the position stays in a
// register (a writer object's position would be reloaded after every byte
// stored, since a char store may alias it). The fixed texts (keys with
// their quotes, colons and commas) are literals, copied in one move of a
// size the compiler knows.
template <std::size_t N>
char* text(char* at, const char (&literal)[N]) {
  std::memcpy(at, literal, N - 1);
  return at + (N - 1);
}

char* integer(char* at, std::int64_t value) {
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *at++ = '-';
    magnitude = 0 - magnitude;
  }
  // The digits' count first, then two at a time from the end, straight
  // into place.
  int count = 1;
  for (std::uint64_t bound = 10; count < 20 && magnitude >= bound; bound *= 10) ++count;
  char* end = at + count;
  char* p = end;
  while (magnitude >= 100) {
    p -= 2;
    std::memcpy(p, &kTables.pair[2 * (magnitude % 100)], 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    std::memcpy(p - 2, &kTables.pair[2 * magnitude], 2);
  } else {
    p[-1] = static_cast<char>('0' + magnitude);
  }
  return end;
}

char* boolean(char* at, bool value) { return value ? text(at, "true") : text(at, "false"); }

// A NUL-terminated string of ASCII that needs no escape (digits, signs,
// points), held in an array: all of the array in one fixed move (the room
// has the slack: see the header), the end then where the string ends.
template <std::size_t N>
char* plainString(char* at, const char (&s)[N]) {
  *at++ = '"';
  std::memcpy(at, s, N);
  at += std::strlen(s);
  *at++ = '"';
  return at;
}

// kBytes bytes of `value`, the most significant first, in two digits each.
template <int kBytes>
char* hex(char* at, std::uint64_t value) {
  *at++ = '"';
  for (int i = kBytes - 1; i >= 0; --i) {
    std::memcpy(at, &kTables.hex[2 * ((value >> (8 * i)) & 0xFFu)], 2);
    at += 2;
  }
  *at++ = '"';
  return at;
}

char* point(char* at, Point p) {
  *at++ = '[';
  at = integer(at, p.x);
  *at++ = ',';
  at = integer(at, p.y);
  *at++ = ',';
  at = integer(at, p.z);
  *at++ = ']';
  return at;
}

char* extended(char* at, const ExtendedView& x) {
  at = text(at, x.negative ? "{\"sign\":1,\"exponent\":" : "{\"sign\":0,\"exponent\":");
  at = hex<2>(at, x.biasedExponent);
  at = text(at, ",\"significand\":");
  at = hex<8>(at, x.significand);
  at = text(at, ",\"decimal\":");
  at = plainString(at, x.decimal);
  *at++ = '}';
  return at;
}

char* plane(char* at, const PlaneExplanation& p) {
  at = text(at, "{\"side\":");
  at = integer(at, p.side);
  at = text(at, ",\"z\":");
  at = integer(at, p.z);
  at = text(at, ",\"scaledSide\":");
  at = integer(at, p.scaledSide);
  at = text(at, ",\"scaledZ\":");
  at = integer(at, p.scaledZ);
  at = text(at, ",\"sum\":");
  at = plainString(at, p.sum);
  at = text(at, ",\"distance\":");
  at = integer(at, p.distance);
  if (p.trigonometry) {
    at = text(at, ",\"ratio\":");
    at = extended(at, p.ratio);
    at = text(at, ",\"radians\":");
    at = extended(at, p.radians);
    at = text(at, ",\"degrees\":");
    at = extended(at, p.degrees);
    at = text(at, ",\"truncated\":");
    at = integer(at, p.truncated);
    at = text(at, ",\"nearest\":");
    at = integer(at, p.nearest);
    at = text(at, ",\"offset\":");
    at = plainString(at, p.offset);
  } else {
    at = text(at, ",\"ratio\":null,\"radians\":null,\"degrees\":null,\"truncated\":");
    at = integer(at, p.truncated);
    at = text(at, ",\"nearest\":null,\"offset\":null");
  }
  at = text(at, ",\"mirrored\":");
  at = boolean(at, p.mirrored);
  at = text(at, ",\"angle\":");
  at = integer(at, p.angle);
  at = text(at, ",\"double\":");
  at = integer(at, p.doubleAngle);
  at = text(at, ",\"doubleDiffers\":");
  at = boolean(at, p.doubleDiffers);
  *at++ = '}';
  return at;
}

}  // namespace

char* appendExplanationJson(const Explanation& e, char* out) {
  char* at = text(out, "{\"kind\":\"move\",\"start\":");
  at = point(at, e.start);
  at = text(at, ",\"end\":");
  at = point(at, e.end);
  at = text(at, ",\"smallDomain\":");
  at = boolean(at, e.inSmallDomain);
  at = text(at, ",\"heading\":");
  at = plane(at, e.heading);
  at = text(at, ",\"pitch\":");
  at = plane(at, e.pitch);
  at = text(at, ",\"fold\":{\"applied\":");
  at = boolean(at, e.folded);
  at = text(at, ",\"remainder\":");
  at = e.folded ? integer(at, e.foldRemainder) : text(at, "null");
  at = text(at, ",\"uX\":");
  at = integer(at, e.foldedUX);
  switch (e.special) {
    case SpecialCase::uX180uY270:
      at = text(at, "},\"special\":\"uX180uY270\",\"uX\":");
      break;
    case SpecialCase::uX90uY90:
      at = text(at, "},\"special\":\"uX90uY90\",\"uX\":");
      break;
    case SpecialCase::none:
      at = text(at, "},\"special\":\"none\",\"uX\":");
      break;
  }
  at = integer(at, e.uX);
  at = text(at, ",\"uY\":");
  at = integer(at, e.uY);
  return text(at, "}\n");
}

char* appendRejectedLineJson(std::string_view reason, char* out) {
  static const char kHex[] = "0123456789ABCDEF";
  constexpr std::string_view kHead = "{\"kind\":\"rejected\",\"reason\":\"";
  constexpr std::string_view kTail = "\"}\n";
  char* at = out;
  std::memcpy(at, kHead.data(), kHead.size());
  at += kHead.size();
  // Each byte takes at most 6 (\u00XX); the tail always fits.
  char* const last = out + kExplanationJsonRoom - kTail.size() - 6;
  for (const char ch : reason) {
    if (at > last) break;
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == '"' || byte == '\\') {
      *at++ = '\\';
      *at++ = static_cast<char>(byte);
    } else if (byte < 0x20 || byte >= 0x7F) {
      // Control bytes, and bytes beyond ASCII, which would not be UTF-8 on
      // their own: as code points U+0000..U+00FF.
      at[0] = '\\';
      at[1] = 'u';
      at[2] = '0';
      at[3] = '0';
      at[4] = kHex[byte >> 4];
      at[5] = kHex[byte & 0xFu];
      at += 6;
    } else {
      *at++ = static_cast<char>(byte);
    }
  }
  std::memcpy(at, kTail.data(), kTail.size());
  return at + kTail.size();
}

}  // namespace angles::app
