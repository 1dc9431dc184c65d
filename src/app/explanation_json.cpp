#include "angles/app/explanation_json.h"

#include <cstdint>
#include <cstring>

namespace angles::app {

namespace {

// "00" .. "99", and each byte's two upper-case hexadecimal digits.
struct DigitTables {
  char pair[200];
  char hex[512];
  constexpr DigitTables() : pair(), hex() {
    for (int i = 0; i < 100; ++i) {
      pair[2 * i] = static_cast<char>('0' + i / 10);
      pair[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < 256; ++i) {
      hex[2 * i] = digits[i >> 4];
      hex[2 * i + 1] = digits[i & 15];
    }
  }
};
constexpr DigitTables kTables;

// Writes straight into the caller's room. The fixed texts (keys with their
// quotes, colons and commas) are literals, copied in one move of a size the
// compiler knows.
class JsonWriter {
 public:
  explicit JsonWriter(char* out) : at_(out) {}
  char* end() const { return at_; }

  template <std::size_t N>
  void text(const char (&literal)[N]) {
    std::memcpy(at_, literal, N - 1);
    at_ += N - 1;
  }

  void integer(std::int64_t value) {
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
      *at_++ = '-';
      magnitude = 0 - magnitude;
    }
    // Two digits at a time from the end of the scratch's first twenty bytes;
    // the twenty after them let the copy below be of a fixed size.
    char digits[40];
    char* first = digits + 20;
    while (magnitude >= 100) {
      first -= 2;
      std::memcpy(first, &kTables.pair[2 * (magnitude % 100)], 2);
      magnitude /= 100;
    }
    if (magnitude >= 10) {
      first -= 2;
      std::memcpy(first, &kTables.pair[2 * magnitude], 2);
    } else {
      *--first = static_cast<char>('0' + magnitude);
    }
    // Twenty bytes in one fixed move (the room has them to spare: see the
    // header), the end then where the digits end.
    std::memcpy(at_, first, 20);
    at_ += digits + 20 - first;
  }
  void boolean(bool value) {
    if (value) {
      text("true");
    } else {
      text("false");
    }
  }
  // A NUL-terminated string of ASCII that needs no escape (digits, signs,
  // points), held in an array: all of the array in one fixed move, the end
  // then where the string ends.
  template <std::size_t N>
  void plainString(const char (&s)[N]) {
    *at_++ = '"';
    std::memcpy(at_, s, N);
    at_ += std::strlen(s);
    *at_++ = '"';
  }
  // kBytes bytes of `value`, the most significant first, in two digits each.
  template <int kBytes>
  void hex(std::uint64_t value) {
    *at_++ = '"';
    for (int i = kBytes - 1; i >= 0; --i) {
      std::memcpy(at_, &kTables.hex[2 * ((value >> (8 * i)) & 0xFFu)], 2);
      at_ += 2;
    }
    *at_++ = '"';
  }
  void point(Point p) {
    *at_++ = '[';
    integer(p.x);
    *at_++ = ',';
    integer(p.y);
    *at_++ = ',';
    integer(p.z);
    *at_++ = ']';
  }

 private:
  char* at_;
};

void writeExtended(JsonWriter& w, const ExtendedView& x) {
  w.text(x.negative ? "{\"sign\":1,\"exponent\":" : "{\"sign\":0,\"exponent\":");
  w.hex<2>(x.biasedExponent);
  w.text(",\"significand\":");
  w.hex<8>(x.significand);
  w.text(",\"decimal\":");
  w.plainString(x.decimal);
  w.text("}");
}

void writePlane(JsonWriter& w, const PlaneExplanation& p) {
  w.text("{\"side\":");
  w.integer(p.side);
  w.text(",\"z\":");
  w.integer(p.z);
  w.text(",\"scaledSide\":");
  w.integer(p.scaledSide);
  w.text(",\"scaledZ\":");
  w.integer(p.scaledZ);
  w.text(",\"sum\":");
  w.plainString(p.sum);
  w.text(",\"distance\":");
  w.integer(p.distance);
  if (p.trigonometry) {
    w.text(",\"ratio\":");
    writeExtended(w, p.ratio);
    w.text(",\"radians\":");
    writeExtended(w, p.radians);
    w.text(",\"degrees\":");
    writeExtended(w, p.degrees);
    w.text(",\"truncated\":");
    w.integer(p.truncated);
    w.text(",\"nearest\":");
    w.integer(p.nearest);
    w.text(",\"offset\":");
    w.plainString(p.offset);
  } else {
    w.text(",\"ratio\":null,\"radians\":null,\"degrees\":null,\"truncated\":");
    w.integer(p.truncated);
    w.text(",\"nearest\":null,\"offset\":null");
  }
  w.text(",\"mirrored\":");
  w.boolean(p.mirrored);
  w.text(",\"angle\":");
  w.integer(p.angle);
  w.text(",\"double\":");
  w.integer(p.doubleAngle);
  w.text(",\"doubleDiffers\":");
  w.boolean(p.doubleDiffers);
  w.text("}");
}

}  // namespace

char* appendExplanationJson(const Explanation& e, char* out) {
  JsonWriter w(out);
  w.text("{\"kind\":\"move\",\"start\":");
  w.point(e.start);
  w.text(",\"end\":");
  w.point(e.end);
  w.text(",\"smallDomain\":");
  w.boolean(e.inSmallDomain);
  w.text(",\"heading\":");
  writePlane(w, e.heading);
  w.text(",\"pitch\":");
  writePlane(w, e.pitch);
  w.text(",\"fold\":{\"applied\":");
  w.boolean(e.folded);
  w.text(",\"remainder\":");
  if (e.folded) {
    w.integer(e.foldRemainder);
  } else {
    w.text("null");
  }
  w.text(",\"uX\":");
  w.integer(e.foldedUX);
  switch (e.special) {
    case SpecialCase::uX180uY270:
      w.text("},\"special\":\"uX180uY270\",\"uX\":");
      break;
    case SpecialCase::uX90uY90:
      w.text("},\"special\":\"uX90uY90\",\"uX\":");
      break;
    case SpecialCase::none:
      w.text("},\"special\":\"none\",\"uX\":");
      break;
  }
  w.integer(e.uX);
  w.text(",\"uY\":");
  w.integer(e.uY);
  w.text("}\n");
  return w.end();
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
      std::memcpy(at, "\\u00", 4);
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
