// A deliberately plain second reading of angles-batch input, for checking the
// line splitter and the stream reader: first the input cut into lines, then
// each line tested as a whole, cut at its commas, each piece trimmed and cut
// at its blank runs, and every field read by the reference coordinate
// parser. Slow and obvious; shares nothing with the code it checks.
#ifndef ANGLES_TESTS_REFERENCE_BATCH_H
#define ANGLES_TESTS_REFERENCE_BATCH_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reference_parser.h"

namespace reference {

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

inline std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The fields of a line of printable text that is not blank.
inline std::vector<std::string> fieldsOf(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    const std::string_view piece =
        trimBlanks(line.substr(start, comma == std::string_view::npos ? line.npos : comma - start));
    if (piece.empty()) {
      fields.emplace_back();  // between two commas, or at either end
    } else {
      std::string field;
      for (const char c : piece) {
        if (isBlank(c)) {
          if (!field.empty()) fields.push_back(field);
          field.clear();
        } else {
          field += c;
        }
      }
      fields.push_back(field);
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return fields;
}

enum class LineKind { move, blank, rejected };

struct Line {
  LineKind kind = LineKind::rejected;
  std::array<std::int32_t, 6> coordinates{};
};

// One line, its line end removed.
inline Line readLine(std::string_view line) {
  Line result;
  if (line.size() > 4096) return result;
  for (const char ch : line) {
    const auto c = static_cast<unsigned char>(ch);
    if (c != '\t' && (c < 32 || c > 126)) return result;
  }
  if (trimBlanks(line).empty()) {
    result.kind = LineKind::blank;
    return result;
  }
  const std::vector<std::string> fields = fieldsOf(trimBlanks(line));
  if (fields.size() != 6) return result;
  for (std::size_t i = 0; i < 6; ++i) {
    const std::optional<std::int32_t> value = parseCoordinate(fields[i]);
    if (!value) return result;
    result.coordinates[i] = *value;
  }
  result.kind = LineKind::move;
  return result;
}

// Whether an input's first line is the header of a CSV file of moves (the
// names of the six coordinates, with those of the two angles or not): no
// move and no fault.
inline bool isCsvHeader(std::string_view line) {
  return line == "x1,y1,z1,x2,y2,z2" || line == "x1,y1,z1,x2,y2,z2,uX,uY";
}

// Whether a move's line is its six numbers as std::to_string writes them,
// joined by single spaces or commas and nothing else: the lines whose texts
// the result line may copy as they are.
inline bool copyable(std::string_view line, const Line& want) {
  if (want.kind != LineKind::move) return false;
  std::size_t at = 0;
  for (std::size_t k = 0; k < 6; ++k) {
    const std::string text = std::to_string(want.coordinates[k]);
    if (line.substr(at, text.size()) != text) return false;
    at += text.size();
    if (k == 5) break;
    if (at >= line.size() || (line[at] != ' ' && line[at] != ',')) return false;
    ++at;
  }
  return at == line.size();
}

// The lines of one input: a byte-order mark at the start dropped, cut at
// every LF, a CR right before an LF dropped, a last line without LF kept
// when it is not empty.
inline std::vector<std::string> linesOf(std::string_view input) {
  if (input.substr(0, 3) == "\xEF\xBB\xBF") input.remove_prefix(3);
  std::vector<std::string> lines;
  while (!input.empty()) {
    const std::size_t lf = input.find('\n');
    if (lf == std::string_view::npos) {
      lines.emplace_back(input);
      break;
    }
    std::string_view line = input.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    input.remove_prefix(lf + 1);
  }
  return lines;
}

}  // namespace reference

#endif  // ANGLES_TESTS_REFERENCE_BATCH_H
