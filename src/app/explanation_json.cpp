#include "angles/app/explanation_json.h"

#include <cstdint>
#include <cstring>

namespace angles::app {

namespace {

class JsonWriter {
 public:
  explicit JsonWriter(char* out) : at_(out) {}
  char* end() const { return at_; }

  void raw(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  // A key and its colon, after a comma unless it opens its object.
  void key(std::string_view name) {
    if (!first_) *at_++ = ',';
    first_ = false;
    *at_++ = '"';
    raw(name);
    raw("\":");
  }
  void open() {
    *at_++ = '{';
    first_ = true;
  }
  void close() {
    *at_++ = '}';
    first_ = false;
  }

  void integer(std::int64_t value) {
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
      *at_++ = '-';
      magnitude = 0 - magnitude;
    }
    char reversed[20];
    int count = 0;
    do {
      reversed[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) *at_++ = reversed[--count];
  }
  void boolean(bool value) { raw(value ? "true" : "false"); }
  void null() { raw("null"); }
  // A string of ASCII that needs no escape (digits, hexadecimal, names).
  void plainString(const char* text) {
    *at_++ = '"';
    raw(text);
    *at_++ = '"';
  }
  void hex(std::uint64_t value, int digits) {
    static const char kHex[] = "0123456789ABCDEF";
    *at_++ = '"';
    for (int i = digits - 1; i >= 0; --i) *at_++ = kHex[(value >> (4 * i)) & 0xFu];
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
  bool first_ = true;
};

void writeExtended(JsonWriter& w, const ExtendedView& x) {
  w.open();
  w.key("sign");
  w.integer(x.negative ? 1 : 0);
  w.key("exponent");
  w.hex(x.biasedExponent, 4);
  w.key("significand");
  w.hex(x.significand, 16);
  w.key("decimal");
  w.plainString(x.decimal);
  w.close();
}

void writePlane(JsonWriter& w, const PlaneExplanation& p) {
  w.open();
  w.key("side");
  w.integer(p.side);
  w.key("z");
  w.integer(p.z);
  w.key("scaledSide");
  w.integer(p.scaledSide);
  w.key("scaledZ");
  w.integer(p.scaledZ);
  w.key("sum");
  w.plainString(p.sum);
  w.key("distance");
  w.integer(p.distance);
  const ExtendedView* values[] = {&p.ratio, &p.radians, &p.degrees};
  const char* names[] = {"ratio", "radians", "degrees"};
  for (int i = 0; i < 3; ++i) {
    w.key(names[i]);
    if (p.trigonometry) {
      writeExtended(w, *values[i]);
    } else {
      w.null();
    }
  }
  w.key("truncated");
  w.integer(p.truncated);
  w.key("nearest");
  if (p.trigonometry) {
    w.integer(p.nearest);
  } else {
    w.null();
  }
  w.key("offset");
  if (p.trigonometry) {
    w.plainString(p.offset);
  } else {
    w.null();
  }
  w.key("mirrored");
  w.boolean(p.mirrored);
  w.key("angle");
  w.integer(p.angle);
  w.key("double");
  w.integer(p.doubleAngle);
  w.key("doubleDiffers");
  w.boolean(p.doubleDiffers);
  w.close();
}

const char* specialName(SpecialCase special) {
  switch (special) {
    case SpecialCase::uX180uY270:
      return "uX180uY270";
    case SpecialCase::uX90uY90:
      return "uX90uY90";
    case SpecialCase::none:
      break;
  }
  return "none";
}

}  // namespace

char* appendExplanationJson(const Explanation& e, char* out) {
  JsonWriter w(out);
  w.open();
  w.key("kind");
  w.plainString("move");
  w.key("start");
  w.point(e.start);
  w.key("end");
  w.point(e.end);
  w.key("smallDomain");
  w.boolean(e.inSmallDomain);
  w.key("heading");
  writePlane(w, e.heading);
  w.key("pitch");
  writePlane(w, e.pitch);
  w.key("fold");
  w.open();
  w.key("applied");
  w.boolean(e.folded);
  w.key("remainder");
  if (e.folded) {
    w.integer(e.foldRemainder);
  } else {
    w.null();
  }
  w.key("uX");
  w.integer(e.foldedUX);
  w.close();
  w.key("special");
  w.plainString(specialName(e.special));
  w.key("uX");
  w.integer(e.uX);
  w.key("uY");
  w.integer(e.uY);
  w.close();
  w.raw("\n");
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
