// Prints the arguments the Windows front end sees: the command line as the
// process got it, split by splitCommandLine, one argument per line in
// brackets, bytes outside printable ASCII as \xHH.
#include <windows.h>

#include <cstdio>

#include "src/platform/command_line.h"

int main() {
  const angles::platform::CommandLine line = angles::platform::splitCommandLine(GetCommandLineA());
  for (const std::string& argument : line.arguments) {
    std::fputc('[', stdout);
    for (const char ch : argument) {
      const auto c = static_cast<unsigned char>(ch);
      if (c < 32 || c > 126 || c == '\\') {
        std::printf("\\x%02X", c);
      } else {
        std::fputc(c, stdout);
      }
    }
    std::fputs("]\n", stdout);
  }
  return 0;
}
