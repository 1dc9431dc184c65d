// The explanation of a move (angles/explain.h) as one line of JSON, the form
// of angles-batch --explain and of the C interface's angles_explain: one
// object, its keys always in the order below, ended by LF.
//
//   {"kind":"move","start":[x1,y1,z1],"end":[x2,y2,z2],"smallDomain":B,
//    "heading":PLANE,"pitch":PLANE,
//    "fold":{"applied":B,"remainder":N|null,"uX":N},
//    "special":"none"|"uX180uY270"|"uX90uY90","uX":N,"uY":N}
//
//   PLANE = {"side":N,"z":N,"scaledSide":N,"scaledZ":N,"sum":"DIGITS",
//            "distance":N,"ratio":X|null,"radians":X|null,"degrees":X|null,
//            "truncated":N,"nearest":N|null,"offset":"DECIMAL"|null,
//            "mirrored":B,"angle":N,"double":N,"doubleDiffers":B}
//
//   X = {"sign":0|1,"exponent":"HHHH","significand":"HHHHHHHHHHHHHHHH",
//        "decimal":"DECIMAL"}
//
// Integers are JSON numbers, every one of them below 2^53 in magnitude (the
// differences below 2^33, scaled below 2^41, the distance below 2^41), but
// "sum", the exact squared length of the plane, which reaches 2^81: it is a
// string of decimal digits, for every move alike. The 80-bit fields are
// upper-case hexadecimal strings of fixed width (the biased exponent in 4
// digits, the significand in 16); "decimal" and "offset" are the decimal
// texts of explain.h (21 significant digits, exactly rounded). A plane with
// no trigonometry (a zero move in it) has null for the extended values,
// "nearest" and "offset". "fold.remainder" is null when the fold does not
// apply; "fold.uX" is uX after the fold, before a special case.
//
// A line of input that is no move is an object too, so that line N of the
// output is always line N of the input:
//   {"kind":"blank"}                  a line of blanks alone
//   {"kind":"header"}                 a CSV header as an input's first line
//   {"kind":"rejected","reason":"…"}  the reason of its message
#ifndef ANGLES_APP_EXPLANATION_JSON_H
#define ANGLES_APP_EXPLANATION_JSON_H

#include <cstddef>
#include <string_view>

#include "angles/explain.h"

namespace angles::app {

// Room for the longest object, its LF included: the longest is below 1500
// bytes, and the writer's fixed-size copies may change up to 68 bytes past
// the end it returns, all within the room.
inline constexpr std::size_t kExplanationJsonRoom = 2048;

inline constexpr std::string_view kBlankLineJson = "{\"kind\":\"blank\"}\n";
inline constexpr std::string_view kHeaderLineJson = "{\"kind\":\"header\"}\n";

// The object written straight into the caller's buffer: its bytes from
// `out`, the end returned. Writes nothing outside out[0 ..
// kExplanationJsonRoom); the bytes past the returned end may be changed.
char* appendExplanationJson(const Explanation& explanation, char* out);

// The object of a rejected line; a reason too long for the room is cut (no
// reason of move_line.h comes near it).
char* appendRejectedLineJson(std::string_view reason, char* out);

}  // namespace angles::app

#endif  // ANGLES_APP_EXPLANATION_JSON_H
