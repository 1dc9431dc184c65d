// The one collecting output of the tests: every byte written to it, kept
// whole, and how many writes brought them. It can be told to refuse writes
// after a number of them, as a full disk or a reader that has gone would.
#ifndef ANGLES_TESTS_COLLECTING_OUTPUT_H
#define ANGLES_TESTS_COLLECTING_OUTPUT_H

#include <cstddef>
#include <string>

#include "angles/app/output.h"

namespace angles::app {

class CollectingOutput final : public ByteOutput {
 public:
  std::string bytes;
  std::size_t writes = 0;  // accepted ones
  // Writes after the first `acceptWrites` end with `refusal`, taking nothing.
  std::size_t acceptWrites = static_cast<std::size_t>(-1);
  WriteResult refusal{WriteOutcome::failed, "No space left on device"};

  WriteResult write(const char* data, std::size_t size) override {
    if (writes == acceptWrites) return refusal;
    ++writes;
    bytes.append(data, size);
    return {WriteOutcome::written, {}};
  }
};

}  // namespace angles::app

#endif  // ANGLES_TESTS_COLLECTING_OUTPUT_H
