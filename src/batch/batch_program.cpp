#include "batch_program.h"

#include <memory>
#include <new>

#include "angles/extended_math.h"
#include "batch_progress.h"

namespace angles::batch {

using namespace angles::stream;

namespace {

constexpr char kUsage[] =
    "Usage: angles-batch [--csv | --explain | --check] [--jobs N] [--[no-]progress] [FILE...]\n"
    "Reads one move per line from each FILE in turn, or from standard input when\n"
    "no FILE is given or for -, and writes one line per input line to standard\n"
    "output: the result line of angles for the move, or an empty line for a line\n"
    "that is blank or rejected.\n"
    "\n"
    "A move is six coordinates (x1 y1 z1 x2 y2 z2) in the syntax of angles,\n"
    "separated by blanks or by commas. Each rejected line gets a message on\n"
    "standard error.\n"
    "\n"
    "  --csv         write a header, then one CSV row per line:\n"
    "                x1,y1,z1,x2,y2,z2,uX,uY (a rejected or blank line gives ,,,,,,,)\n"
    "  --check       read lines that carry angles already (result lines, also after\n"
    "                a prefix, or CSV rows) and write FILE:LINE: uX=A uY=B expected\n"
    "                uX=C uY=D for each line whose angles are not the library's\n"
    "  --explain     write one JSON object per line instead: every value on the\n"
    "                way to the move's angles (see angles-batch(1)); a blank or\n"
    "                rejected line gives {\"kind\":\"blank\"} or a \"rejected\" object\n"
    "  -j, --jobs N  convert on N threads (0: one per available core); the output\n"
    "                is the same for any N (default: one per core, at most 8)\n"
    "  --progress    show a status line on standard error (default: when it is a\n"
    "                terminal, standard output is not, and the input is a file);\n"
    "                --no-progress: never\n"
    "  --help        show this text and exit\n"
    "  --version     show the version and exit\n"
    "  --            take every later argument as a FILE\n"
    "\n"
    "Exit status: 0 if every line gave a result, 1 if some line was rejected,\n"
    "2 for a usage error, an input that could not be read, or a failed write.\n"
    "With --check: 0 if every line agrees, 1 if some line differs, 3 if none\n"
    "differs but some line could not be read, 2 as above.\n";

void writeAll(ByteOutput& out, const std::string& text) {
  static_cast<void>(out.write(text.data(), text.size()));  // nothing to do if it fails
}

// The usage or the version on standard output: a failed write is reported
// and gets status 2, as any other write of the program; a reader that has
// gone ends it quietly.
int writeText(ByteOutput& output, ByteOutput& messages, const std::string& text) {
  const WriteResult result = output.write(text.data(), text.size());
  if (result.outcome != WriteOutcome::failed) return kBatchAllConverted;
  writeAll(messages, "angles-batch: cannot write standard output: " + result.reason + "\n");
  return kBatchTrouble;
}

constexpr char kOutOfMemory[] = "angles-batch: out of memory\n";

struct ProgressEnd {
  BatchProgress* progress;
  ~ProgressEnd() {
    if (progress != nullptr) progress->finish();
  }
};

// Read straight into the stream's chunks: the bytes are copied once, by
// the system.
void readInput(const std::string& name, BatchInputs& inputs, BatchStream& stream,
               BatchProgress* progress) {
  std::string reason;
  if (!inputs.openInput(name, reason)) {
    stream.inputFailed(name, "cannot open: " + reason);
    return;
  }
  stream.beginInput(name);
  std::uint64_t start = 0;
  std::uint64_t size = 0;
  PositionalInput* positional = inputs.positionalInput(start, size);
  if (progress != nullptr) progress->beginInput(name, positional != nullptr, size);
  if (positional != nullptr) {
    inputs.positionalReadTo(stream.readPositional(*positional, start, size));
    stream.endInput();
    inputs.closeInput();
    return;
  }
  std::uint64_t expected = 0;
  const bool sized = inputs.sizeInTurn(expected);
  std::uint64_t read = 0;
  for (;;) {
    // Before waiting for a pipe whose writer has paused, the lines so far
    // are answered: `tail -f log | angles-batch` keeps up with the log.
    if (inputs.readWouldWait()) stream.flush();
    if (stream.stopped()) break;
    const ReadResult got = inputs.readInput(stream.room(), stream.roomSize());
    if (got.interrupted) break;
    if (got.failed) {
      stream.inputFailed(name, "cannot read: " + got.reason);
      break;
    }
    if (got.size == 0) {
      // A file that ends before the size it had when it was opened was cut
      // short while it was read: its end is not the end of its lines.
      if (sized && read < expected) {
        stream.inputFailed(name, "cannot read: " + std::string(kInputBecameShorter));
      } else {
        stream.endInput();
      }
      break;
    }
    read += got.size;
    if (!stream.fedRoom(got.size)) break;
  }
  inputs.closeInput();
}

}  // namespace

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A count of jobs: decimal digits only (leading zeros too: 0256 is 256),
// 0..kMaxJobs.
bool readJobs(const std::string& text, std::size_t& jobs) {
  if (text.empty()) return false;
  std::size_t value = 0;
  for (const char c : text) {
    if (!isDigit(c)) return false;
    value = value * 10 + static_cast<std::size_t>(c - '0');
    if (value > kMaxJobs) return false;  // and no overflow, however long
  }
  jobs = value;
  return true;
}

}  // namespace

BatchCommand parseBatchArguments(const std::vector<std::string>& arguments) {
  BatchCommand command;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (optionsEnded || word == "-" || word.empty() || word[0] != '-') {
      command.files.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word == "--csv") {
      command.csv = true;
    } else if (word == "--check") {
      command.check = true;
    } else if (word == "--progress" || word == "--no-progress") {
      command.progress = word == "--progress" ? ProgressChoice::always : ProgressChoice::never;
    } else if (word == "--explain") {
      command.explain = true;
    } else if (word == "--jobs" || word == "-j" || word.rfind("--jobs=", 0) == 0 ||
               (word.size() > 2 && word[1] == 'j' && isDigit(word[2]))) {
      // -jN takes a count that starts with a digit; any other word after -j
      // (-jobs for --jobs) is an unknown option, not a count.
      std::string count;
      if (word == "--jobs" || word == "-j") {
        if (i + 1 == arguments.size()) {
          command.action = BatchAction::usageError;
          command.problem = "option '" + word + "' needs a number of jobs";
          return command;
        }
        count = arguments[++i];
      } else {
        count = word.substr(word[1] == 'j' ? 2 : 7);
      }
      if (!readJobs(count, command.jobs)) {
        command.action = BatchAction::usageError;
        command.problem =
            "invalid number of jobs '" + count + "' (0 to " + std::to_string(kMaxJobs) + ")";
        return command;
      }
    } else if (word == "--help" || word == "--version") {
      // The first of the two decides; an unknown option anywhere still wins.
      if (command.action == BatchAction::run) {
        command.action = word == "--help" ? BatchAction::help : BatchAction::version;
      }
    } else {
      command.action = BatchAction::usageError;
      command.problem = "unknown option '" + word + "'";
      return command;
    }
  }
  if (command.check && (command.csv || command.explain) && command.action == BatchAction::run) {
    command.action = BatchAction::usageError;
    command.problem = command.csv ? "options '--check' and '--csv' cannot be combined"
                                  : "options '--check' and '--explain' cannot be combined";
  }
  return command;
}

std::size_t jobsFor(std::size_t requested, std::size_t availableCores) {
  const std::size_t cores = availableCores < 1 ? 1 : availableCores;
  if (requested == kUnsetJobs) return cores < kDefaultMaxJobs ? cores : kDefaultMaxJobs;
  return requested == 0 ? cores : requested;
}

int runBatchProgram(const std::vector<std::string>& arguments, const char* version,
                    std::size_t availableCores, BatchInputs& inputs, ByteOutput& output,
                    ByteOutput& messages, const std::atomic<bool>* interrupted,
                    Terminals terminals) {
  initFloatingPointControl();
  BatchCommand command = parseBatchArguments(arguments);
  switch (command.action) {
    case BatchAction::usageError:
      writeAll(messages, "angles-batch: " + command.problem + "\n" +
                             "Usage: angles-batch [--csv | --explain | --check] [--jobs N] "
                             "[--[no-]progress] [FILE...]\n" +
                             "Try 'angles-batch --help' for more information.\n");
      return kBatchTrouble;
    case BatchAction::help:
      return writeText(output, messages, kUsage);
    case BatchAction::version:
      return writeText(output, messages, std::string("angles-batch ") + version + "\n");
    case BatchAction::run:
      break;
  }
  if (command.files.empty()) command.files.emplace_back("-");
  BatchOptions options;
  options.csv = command.csv;
  options.explain = command.explain;
  options.jobs = jobsFor(command.jobs, availableCores);
  options.interrupted = interrupted;
  options.check = command.check;
  // The status line: the stream's messages go through it, to erase it
  // first, and it is erased at every end of the run.
  std::unique_ptr<BatchProgress> progress;
  if (command.progress == ProgressChoice::always ||
      (command.progress == ProgressChoice::automatic && terminals.standardError &&
       !terminals.standardOutput)) {
    try {
      progress = std::make_unique<BatchProgress>(
          messages, command.progress == ProgressChoice::always, terminals);
      options.watcher = progress.get();
    } catch (const std::bad_alloc&) {
      // The run goes on without it.
    }
  }
  const ProgressEnd progressEnd{progress.get()};
  ByteOutput& streamMessages = progress ? *progress : messages;
  // Only where both are the same terminal does output erase the line: into
  // a file or a pipe it leaves the line standing.
  ByteOutput& streamOutput =
      progress && terminals.standardOutput ? progress->output(output) : output;
  // Memory that runs out on this thread ends the run here, never in
  // std::terminate: the lines converted before it are written, then the
  // message (the stream's, or this one when there is no stream yet).
  std::unique_ptr<BatchStream> stream;
  try {
    stream = std::make_unique<BatchStream>(options, streamOutput, streamMessages);
    for (const std::string& name : command.files) {
      if (stream->stopped()) break;
      readInput(name, inputs, *stream, progress.get());
    }
    return stream->finish();
  } catch (const std::bad_alloc&) {
  }
  if (!stream) {
    static_cast<void>(streamMessages.write(kOutOfMemory, sizeof kOutOfMemory - 1));
    return kBatchTrouble;
  }
  stream->outOfMemory();
  inputs.closeInput();
  try {
    return stream->finish();
  } catch (const std::bad_alloc&) {
    return kBatchTrouble;  // the closing count of messages is all that is lost
  }
}

}  // namespace angles::batch
