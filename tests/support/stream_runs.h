// Runs of the angles-batch stream in memory, as its tests make them: the
// messages it writes, inputs fed in blocks of random sizes or read at
// offsets as regular files are, and the heap the run takes.
#ifndef ANGLES_TESTS_STREAM_RUNS_H
#define ANGLES_TESTS_STREAM_RUNS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "angles/floating_point_scope.h"
#include "angles/stream/batch_stream.h"
#include "collecting_output.h"
#include "string_at_offsets.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace angles::app {

// A message of angles-batch on standard error: where (a file, or a file and
// its line) and why.
inline std::string batchMessage(const std::string& where, const std::string& reason) {
  return "angles-batch: " + where + ": " + reason + "\n";
}

// Feeds `bytes` to the stream's current input in blocks of 1 to `largest`
// bytes, their sizes drawn from `blocks`, so that lines and marks fall
// across every kind of cut. Stops, as a reader would, at the first block the
// stream refuses; true when it took them all.
inline bool feedInBlocks(stream::BatchStream& stream, const std::string& bytes,
                         std::mt19937& blocks, std::size_t largest) {
  std::uniform_int_distribution<std::size_t> blockSize(1, largest);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t size = std::min(blockSize(blocks), bytes.size() - at);
    if (!stream.feed(bytes.data() + at, size)) return false;
    at += size;
  }
  return true;
}

// What a run wrote on its two outputs, and its status.
struct StreamRun {
  std::string output;
  std::string messages;
  int status;
};

// The named inputs, in order, through one stream with `options`: each fed
// in turn in blocks of at most `largestBlock` bytes (sizes drawn from
// `seed`), or with `atOffsets` read at offsets; then each ended as the
// program ends it. Every block must be taken and every input read whole.
inline StreamRun runStream(const stream::BatchOptions& options,
                           const std::vector<std::pair<std::string, std::string>>& inputs,
                           bool atOffsets, std::uint32_t seed, std::size_t largestBlock) {
  FloatingPointScope fpu;
  CollectingOutput output;
  CollectingOutput messages;
  stream::BatchStream stream(options, output, messages);
  std::mt19937 blocks(seed);
  for (const auto& [name, bytes] : inputs) {
    stream.beginInput(name);
    if (atOffsets) {
      reference::StringAtOffsets file(bytes);
      EXPECT_EQ(stream.readPositional(file, 0, bytes.size()), bytes.size()) << name;
    } else {
      EXPECT_TRUE(feedInBlocks(stream, bytes, blocks, largestBlock)) << name;
    }
    stream.endInput();
  }
  const int status = stream.finish();
  return {output.bytes, messages.bytes, status};
}

// AddressSanitizer replaces the allocator, and the C library's counts no
// longer see the heap.
#if defined(__SANITIZE_ADDRESS__)
#define ANGLES_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ANGLES_TEST_ASAN 1
#endif
#endif

// Bytes taken from the heap, where the C library can say; else why not.
struct HeapMeasure {
  bool measured;
  std::size_t bytes;
  const char* whyNot;
};

inline HeapMeasure heapInUse() {
#if defined(ANGLES_TEST_ASAN)
  return {false, 0, "under AddressSanitizer the C library does not see the heap"};
#elif defined(__GLIBC__)
  const struct mallinfo2 info = mallinfo2();
  return {true, info.uordblks + info.hblkhd, nullptr};
#else
  return {false, 0, "only the GNU C library says how much of the heap is in use"};
#endif
}

// The heap around a long run: `block` fed `blocks` times (64 blocks of a
// MiB each in most tests) to one input of a stream with `options`, whose
// output keeps nothing and takes every write. Measured before the stream,
// after the eighth block (every slot used by then), and after the last one.
// The most heap a worker's slots take for any input, as docs/batch.md
// states it: the conversion and the check, and an explanation.
inline constexpr std::size_t kWorkerHeap = std::size_t{2867} * 1024;            // 2.8 MiB
inline constexpr std::size_t kExplainingWorkerHeap = std::size_t{4608} * 1024;  // 4.5 MiB

struct HeapOverLongRun {
  std::size_t before;
  std::size_t afterWarmUp;
  std::size_t after;
  int status;
};

inline HeapOverLongRun heapOverLongRun(const stream::BatchOptions& options,
                                       const std::string& block, int blocks = 64) {
  CollectingOutput output;
  output.acceptWrites = 0;  // the reader has gone: nothing is kept
  output.refusal = {WriteOutcome::written, {}};
  CollectingOutput messages;
  FloatingPointScope fpu;
  HeapOverLongRun run{heapInUse().bytes, 0, 0, -1};
  stream::BatchStream stream(options, output, messages);
  stream.beginInput("many");
  for (int fed = 1; fed <= blocks; ++fed) {
    if (!stream.feed(block.data(), block.size())) {
      ADD_FAILURE() << "the stream stopped at block " << fed;
      return run;
    }
    if (fed == 8) run.afterWarmUp = heapInUse().bytes;
  }
  run.after = heapInUse().bytes;
  stream.endInput();
  run.status = stream.finish();
  return run;
}

}  // namespace angles::app

#endif  // ANGLES_TESTS_STREAM_RUNS_H
