#include "batch_progress.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace angles::batch {

std::uint64_t steadyMilliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

BatchProgress::BatchProgress(ByteOutput& terminal, bool always, ProgressClock clock)
    : terminal_(terminal), always_(always), clock_(clock), start_(clock()) {}

void BatchProgress::beginInput(const std::string& name, bool sizeKnown, std::uint64_t size) {
  name_ = name;
  sizeKnown_ = sizeKnown;
  size_ = size;
  done_ = 0;
}

namespace {

constexpr std::size_t kShownName = 24;  // the name's last bytes, so that the line fits

std::string mebibytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

std::string clockTime(std::uint64_t seconds) {
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02u:%02u",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(seconds / 60),
                  static_cast<unsigned>(seconds % 60));
  }
  return text;
}

}  // namespace

std::string BatchProgress::statusText(const std::string& name, bool sizeKnown, std::uint64_t size,
                                      std::uint64_t done, std::uint64_t lines,
                                      std::uint64_t allBytes, std::uint64_t elapsedMs) {
  std::string text = "angles-batch: ";
  // A name's bytes that a terminal would obey (control bytes) are shown as
  // '?'; a long one by its end, which tells files apart best.
  std::string shownName =
      name.size() > kShownName ? "..." + name.substr(name.size() - (kShownName - 3)) : name;
  for (char& c : shownName) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  text += shownName;
  text += ' ';
  if (sizeKnown) {
    if (done > size) done = size;  // a file that grew is read to its size when opened
    const std::uint64_t percent = size == 0 ? 100 : done * 100 / size;
    text += std::to_string(percent) + "% " + mebibytes(done) + "/" + mebibytes(size) + " MiB";
  } else {
    text += mebibytes(done) + " MiB";
  }
  text += ", " + std::to_string(lines) + " lines";
  if (elapsedMs == 0 || allBytes == 0) {
    text += ", -- MiB/s";
    return text;
  }
  const double rate = static_cast<double>(allBytes) * 1000.0 / static_cast<double>(elapsedMs);
  text += ", " + mebibytes(static_cast<std::uint64_t>(rate)) + " MiB/s";
  if (sizeKnown) {
    const auto left =
        static_cast<std::uint64_t>(std::llround(static_cast<double>(size - done) / rate));
    text += ", " + clockTime(left) + " left";
  }
  return text;
}

void BatchProgress::chunkWritten(std::uint64_t inputBytes, std::uint64_t lines) {
  done_ += inputBytes;
  allBytes_ += inputBytes;
  lines_ += lines;
  if (!always_ && !sizeKnown_) return;
  const std::uint64_t now = clock_();
  if (drawn_ && now - lastDraw_ < kProgressIntervalMs) return;
  drawn_ = true;
  lastDraw_ = now;
  const std::string text =
      statusText(name_, sizeKnown_, size_, done_, lines_, allBytes_, now - start_);
  // CR, the line, and blanks over what is left of a longer one before it.
  std::string line = "\r" + text;
  if (text.size() < shown_) line.append(shown_ - text.size(), ' ');
  static_cast<void>(terminal_.write(line.data(), line.size()));
  shown_ = text.size() > shown_ ? text.size() : shown_;
}

void BatchProgress::erase() {
  if (shown_ == 0) return;
  std::string blank = "\r";
  blank.append(shown_, ' ');
  blank += '\r';
  static_cast<void>(terminal_.write(blank.data(), blank.size()));
  shown_ = 0;
}

WriteResult BatchProgress::write(const char* bytes, std::size_t size) {
  erase();
  return terminal_.write(bytes, size);
}

ByteOutput& BatchProgress::output(ByteOutput& output) {
  erasing_.output_ = &output;
  return erasing_;
}

void BatchProgress::finish() { erase(); }

}  // namespace angles::batch
