// angles-batch's stream (src/stream) with one job, which converts
// every chunk on the calling thread: a module without threads starts none,
// and its bytes are those of the program for any number of jobs.
#include "batch_converter.h"

#include <new>
#include <string>
#include <string_view>

#include "angles/app/output.h"
#include "angles/stream/batch_stream.h"

namespace {

// Keeps what the stream writes until the caller drains it.
class HeldOutput final : public angles::app::ByteOutput {
 public:
  angles::app::WriteResult write(const char* bytes, std::size_t size) override {
    bytes_.append(bytes, size);
    return {angles::app::WriteOutcome::written, {}};
  }
  const std::string& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }

 private:
  std::string bytes_;
};

// The options by name: a positional list would take a member added between
// the two for the one meant.
angles::stream::BatchOptions optionsOf(bool csv) {
  angles::stream::BatchOptions options;
  options.csv = csv;
  options.jobs = 1;
  return options;
}

}  // namespace

struct AnglesBatch {
  AnglesBatch(bool csv, std::string_view name) : stream(optionsOf(csv), output, messages) {
    stream.beginInput(name);
  }

  HeldOutput output;
  HeldOutput messages;
  angles::stream::BatchStream stream;
};

extern "C" {

AnglesBatch* angles_batch_open(int csv, const char* name, size_t length) {
  try {
    return new AnglesBatch(
        csv != 0, std::string_view(name == nullptr ? "-" : name, name == nullptr ? 1 : length));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int angles_batch_feed(AnglesBatch* batch, const char* bytes, size_t size) {
  try {
    // Every write is accepted, so the stream never stops before its end.
    static_cast<void>(batch->stream.feed(bytes, size));
    return 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

int angles_batch_next_input(AnglesBatch* batch, const char* name, size_t length) {
  try {
    batch->stream.endInput();
    batch->stream.beginInput(std::string_view(name, length));
    return 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

int angles_batch_finish(AnglesBatch* batch) {
  try {
    batch->stream.endInput();
    return batch->stream.finish();
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

const char* angles_batch_output(const AnglesBatch* batch) { return batch->output.bytes().data(); }

size_t angles_batch_output_size(const AnglesBatch* batch) { return batch->output.bytes().size(); }

const char* angles_batch_messages(const AnglesBatch* batch) {
  return batch->messages.bytes().data();
}

size_t angles_batch_messages_size(const AnglesBatch* batch) {
  return batch->messages.bytes().size();
}

void angles_batch_drain(AnglesBatch* batch) {
  batch->output.clear();
  batch->messages.clear();
}

void angles_batch_close(AnglesBatch* batch) { delete batch; }

}  // extern "C"
