// The whole front end, from an argument vector to the output bytes. The input
// is split at NUL bytes into arguments. Whatever they hold:
//  - the exit status is 0;
//  - the output is empty exactly when there are fewer than six arguments or
//    one of the first six is rejected;
//  - otherwise it is exactly one result line whose six numbers are the
//    converted coordinates and whose angles lie in 0..360;
//  - nothing traps, whatever the coordinates (far outside the small domain
//    included), and the sanitizers report nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "angles/app/coordinate.h"
#include "angles/app/result_line.h"
#include "collecting_output.h"
#include "src/app/main_routine.h"
#include "test_fpu.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back() += static_cast<char>(data[i]);
    }
  }
  std::vector<const char*> pointers;
  for (const std::string& a : arguments) pointers.push_back(a.c_str());

  angles::app::CollectingOutput out;
  int status = 0;
  {
    angles::FloatingPointScope fpu;  // gives libFuzzer its own control word back
    status = angles::app::runMainRoutine(pointers.size(), pointers.data(), out);
  }
  const std::string& output = out.bytes;
  if (status != 0) std::abort();

  bool allAccepted = arguments.size() >= 6;
  std::int32_t c[6] = {};
  for (std::size_t i = 0; allAccepted && i < 6; ++i) {
    const angles::app::CoordinateParse parsed =
        angles::app::parseCoordinate(angles::app::boundedArgument(pointers[i]));
    allAccepted = parsed.accepted();
    c[i] = parsed.value;
  }
  if (!allAccepted) {
    if (!output.empty()) std::abort();
    return 0;
  }

  // One line: the coordinates as converted, two angles in range, CR LF.
  long uX = -1, uY = -1;
  char tail = 0;
  long p[6];
  const int fields = std::sscanf(output.c_str(), "[%ld,%ld,%ld] => [%ld,%ld,%ld]: uX=%ld uY=%ld%c",
                                 &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &uX, &uY, &tail);
  if (fields != 9 || tail != '\r') std::abort();
  for (int i = 0; i < 6; ++i) {
    if (p[i] != c[i]) std::abort();
  }
  if (uX < 0 || uX > 360 || uY < 0 || uY > 360) std::abort();
  const angles::app::ResultLine line =
      angles::app::formatResultLine({c[0], c[1], c[2]}, {c[3], c[4], c[5]},
                                    static_cast<std::int32_t>(uX), static_cast<std::int32_t>(uY));
  if (output != std::string(line.bytes, line.size)) std::abort();
  return 0;
}
