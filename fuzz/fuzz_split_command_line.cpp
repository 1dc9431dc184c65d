// splitCommandLine never fails, and:
//  - a line without double quotes splits into the runs between separators
//    (bytes 1..32), up to its first NUL;
//  - arguments without quotes or NULs, each quoted and joined by blanks after
//    a program name, split back into themselves.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "src/platform/command_line.h"

namespace {

std::vector<std::string> runsBetweenSeparators(std::string_view line) {
  std::vector<std::string> runs;
  std::string run;
  for (const char ch : line) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0) break;
    if (c <= 32) {
      if (!run.empty()) runs.push_back(run);
      run.clear();
    } else {
      run += ch;
    }
  }
  if (!run.empty()) runs.push_back(run);
  return runs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const angles::platform::CommandLine split = angles::platform::splitCommandLine(input);
  if (input.find('"') == std::string_view::npos) {
    std::vector<std::string> items;
    if (!split.programName.empty() || !split.arguments.empty()) items.push_back(split.programName);
    items.insert(items.end(), split.arguments.begin(), split.arguments.end());
    if (items != runsBetweenSeparators(input)) std::abort();
  }

  // The input as arguments: pieces between 0xFF bytes, quotes and NULs taken out.
  std::vector<std::string> arguments(1);
  for (const char ch : input) {
    if (static_cast<unsigned char>(ch) == 0xFF) {
      arguments.emplace_back();
    } else if (ch != '"' && ch != '\0') {
      arguments.back() += ch;
    }
  }
  std::string line = "angles.exe";
  for (const std::string& a : arguments) line += " \"" + a + "\"";
  const angles::platform::CommandLine back = angles::platform::splitCommandLine(line);
  if (back.programName != "angles.exe" || back.arguments != arguments) std::abort();
  return 0;
}
