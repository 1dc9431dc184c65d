// The arguments of a test that runs a built program: the words that start it
// (an emulator first, in a cross build), with the test's own options before
// them. Each end-to-end test's main reads them here, after GoogleTest has
// taken its own.
#ifndef ANGLES_TESTS_TEST_COMMAND_H
#define ANGLES_TESTS_TEST_COMMAND_H

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace testprocess {

struct TestCommand {
  std::vector<std::string> command;           // the program, and any words before it
  bool windows = false;                       // --windows: the program is the Windows build
  std::map<std::string, std::string> values;  // "--NAME VALUE" for each NAME asked for
};

// Reads --windows and "--NAME VALUE" for each of `valueOptions` (given as
// "--NAME"); every other word belongs to the command. False, after `usage`
// on standard error, when there is no command or an option asked for is
// missing.
inline bool readTestCommand(int argc, char** argv, std::initializer_list<const char*> valueOptions,
                            const char* usage, TestCommand& out) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    bool taken = false;
    for (const char* option : valueOptions) {
      if (word == option && i + 1 < argc) {
        out.values[word] = argv[++i];
        taken = true;
      }
    }
    if (taken) continue;
    if (word == "--windows") {
      out.windows = true;
    } else {
      out.command.push_back(word);
    }
  }
  bool complete = !out.command.empty();
  for (const char* option : valueOptions) complete = complete && out.values.count(option) == 1;
  if (!complete) std::fprintf(stderr, "usage: %s\n", usage);
  return complete;
}

}  // namespace testprocess

#endif  // ANGLES_TESTS_TEST_COMMAND_H
