// End to end: angles-batch as a process, with its inputs in files and on
// standard input, exact bytes on standard output and standard error, and the
// exit status.
//
//   batch_program_test --version-is <version> [--windows] <command...>
//       e.g. batch_program_test --version-is 1.0.0 ./angles-batch
//            batch_program_test --version-is 1.0.0 --windows wine angles-batch.exe
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "test_command.h"

namespace {

std::vector<std::string> gCommand;
std::string gVersion;
bool gWindows = false;  // the system's reasons are worded differently there
std::string gDirectory;

std::string path(const std::string& name) { return gDirectory + "/" + name; }

void writeFile(const std::string& name, const std::string& bytes) {
  std::ofstream(path(name), std::ios::binary) << bytes;
}

const std::string kLine345 = "[0,0,0] => [3,4,0]: uX=45 uY=90\r\n";
const std::string kLine123 = "[1,2,3] => [1,2,3]: uX=0 uY=0\r\n";
const std::string kUsageError =
    "Usage: angles-batch [--csv | --explain | --check] [--jobs N] [--[no-]progress] [FILE...]\n"
    "Try 'angles-batch --help' for more information.\n";

std::string message(const std::string& where, const std::string& reason) {
  return "angles-batch: " + where + ": " + reason + "\n";
}

const char* const kUnread = "neither a result line nor a CSV row of angles-batch";

std::string checkCount(int checked, int differing, int unread) {
  return "angles-batch: lines checked: " + std::to_string(checked) +
         ", differing: " + std::to_string(differing) + ", not read: " + std::to_string(unread) +
         "\n";
}

class BatchProgram : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/angles-batch-test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    gDirectory = pattern;
    writeFile("moves.txt", "0 0 0 3 4 0\n1 2 3 1 2 3\n");
    writeFile("crlf.txt",
              "\xEF\xBB\xBF"
              "0 0 0 3 4 0\r\n1,2,3,1,2,3");
    writeFile("bad.txt", "0 0 0 3 4 0\n0 0 1.5 3 4 0\n\n1 2 3\n");
    writeFile("odd.txt", std::string("0 0 0 3 4 0") + '\0' +
                             "\n\xC3\xA9 0 0 3 4 0\n0 0\r0 3 4 0\n1 2 3 1 2 3\n");
    writeFile("long.txt", std::string(10000, '7') + "\n0 0 0 3 4 0\n");
    writeFile("empty.txt", "");
    std::string many;
    for (int i = 0; i < 20000; ++i) many += "0 0 0 3 4 0\n";
    writeFile("many.txt", many);
  }
  static void TearDownTestSuite() {
    for (const char* name : {"moves.txt", "crlf.txt", "bad.txt", "odd.txt", "long.txt", "empty.txt",
                             "many.txt", "stdin.txt"}) {
      std::remove(path(name).c_str());
    }
    rmdir(gDirectory.c_str());
  }
};

TEST_F(BatchProgram, Table) {
  struct Row {
    std::vector<std::string> arguments;
    std::string input;  // standard input
    std::string output;
    std::string errors;
    int status;
  };
  const std::string moves = path("moves.txt");
  const std::string bad = path("bad.txt");
  const std::string odd = path("odd.txt");
  const Row rows[] = {
      // standard input, alone or as "-"
      {{}, "0 0 0 3 4 0\n", kLine345, "", 0},
      {{"-"}, "+1 0x2 $3 -1 %10 &7", "[1,2,3] => [-1,2,7]: uX=0 uY=334\r\n", "", 0},
      {{}, "", "", "", 0},
      // files in order, standard input among them
      {{moves, "-", moves},
       "0 0 0 3 4 0\r\n",
       kLine345 + kLine123 + kLine345 + kLine345 + kLine123,
       "",
       0},
      // standard input as a regular file is read once: a second "-" is at its end
      {{"-", "-"}, "0 0 0 3 4 0\n", kLine345, "", 0},
      {{"-", moves, "-"}, "0 0 0 3 4 0\n", kLine345 + kLine345 + kLine123, "", 0},
      {{path("crlf.txt")}, "", kLine345 + kLine123, "", 0},
      {{path("empty.txt"), moves}, "", kLine345 + kLine123, "", 0},
      // rejected and blank lines: an empty line each, a message for the rejected
      {{bad},
       "",
       kLine345 + "\r\n\r\n\r\n",
       message(bad + ":2", "field 3 \"1.5\" is not a coordinate") +
           message(bad + ":4", "3 fields where 6 are expected"),
       1},
      {{odd},
       "",
       "\r\n\r\n\r\n" + kLine123,
       message(odd + ":1", "byte 0x00 at column 12 is neither printable ASCII nor a tab") +
           message(odd + ":2", "byte 0xC3 at column 1 is neither printable ASCII nor a tab") +
           message(odd + ":3", "byte 0x0D at column 4 is neither printable ASCII nor a tab"),
       1},
      {{path("long.txt")},
       "",
       "\r\n" + kLine345,
       message(path("long.txt") + ":1", "the line is longer than 4096 bytes"),
       1},
      {{}, "1 2 3 4 5 6 7\n", "\r\n", message("-:1", "7 fields where 6 are expected"), 1},
      // CSV
      {{"--csv"},
       "0,0,0,3,4,0\n\nx\n",
       "x1,y1,z1,x2,y2,z2,uX,uY\n0,0,0,3,4,0,45,90\n,,,,,,,\n,,,,,,,\n",
       message("-:3", "1 field where 6 are expected"),
       1},
      {{moves, "--csv"},
       "",
       "x1,y1,z1,x2,y2,z2,uX,uY\n0,0,0,3,4,0,45,90\n1,2,3,1,2,3,0,0\n",
       "",
       0},
      // "--" ends the options
      {{"--", "--csv"},
       "",
       "",
       message("--csv", "cannot open: " + std::string(gWindows ? "" : "No such file or directory")),
       2},
      // usage errors: nothing read, nothing written
      {{"--bogus", moves}, "", "", "angles-batch: unknown option '--bogus'\n" + kUsageError, 2},
      {{moves, "-x"}, "", "", "angles-batch: unknown option '-x'\n" + kUsageError, 2},
      {{"-jobs", "2", moves}, "", "", "angles-batch: unknown option '-jobs'\n" + kUsageError, 2},
      {{"--jobs", "0256", moves}, "", kLine345 + kLine123, "", 0},
      {{"--version"}, "", "angles-batch " + gVersion + "\n", "", 0},
      // --check: the report on standard output, the count on standard error
      {{"--check"},
       kLine345 +
           "log [1,2,3] => [1,2,3]: uX=0 uY=1\n\r\nx1,y1,z1,x2,y2,z2,uX,uY\n0,0,0,3,4,0,45,9\n",
       "-:2: uX=0 uY=1 expected uX=0 uY=0\n-:5: uX=45 uY=9 expected uX=45 uY=90\n",
       checkCount(3, 2, 0),
       1},
      {{"--check", "--jobs", "3", "-", moves},
       kLine345,
       "",
       message(moves + ":1", kUnread) + message(moves + ":2", kUnread) + checkCount(1, 0, 2),
       3},
      {{"--check", path("crlf.txt"), "-"},
       kLine123,
       "",
       message(path("crlf.txt") + ":1", kUnread) + message(path("crlf.txt") + ":2", kUnread) +
           checkCount(1, 0, 2),
       3},
      {{"--check", "--csv", moves},
       "",
       "",
       "angles-batch: options '--check' and '--csv' cannot be combined\n" + kUsageError,
       2},
  };
  writeFile("stdin.txt", "");
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments) + " < " + testing::PrintToString(row.input));
    writeFile("stdin.txt", row.input);
    const testprocess::Result got = testprocess::run(
        gCommand, row.arguments, testprocess::StandardOutput::pipe, path("stdin.txt"));
    EXPECT_EQ(got.signal, 0);
    EXPECT_EQ(got.exitStatus, row.status);
    EXPECT_EQ(got.standardOutput, row.output);
    if (gWindows && row.errors.find("cannot open: \n") != std::string::npos) {
      // The system's own words differ; that there are some is what counts.
      EXPECT_EQ(got.standardError.rfind(row.errors.substr(0, row.errors.size() - 1), 0), 0u)
          << got.standardError;
      EXPECT_GT(got.standardError.size(), row.errors.size());
    } else {
      EXPECT_EQ(got.standardError, row.errors);
    }
  }
}

TEST_F(BatchProgram, Help) {
  const testprocess::Result got = testprocess::run(gCommand, {"--help"});
  EXPECT_EQ(got.exitStatus, 0);
  EXPECT_EQ(got.standardOutput.rfind("Usage: angles-batch [--csv | --explain | --check] [--jobs N] "
                                     "[--[no-]progress] [FILE...]\n",
                                     0),
            0u);
  EXPECT_EQ(got.standardError, "");
}

// Many chunks of moves and rejected lines, from files and from standard
// input: every count of jobs, and the default, writes the bytes of one job
// on both streams, CSV too; a bad count is a usage error.
TEST_F(BatchProgram, JobsWriteTheBytesOfOneJob) {
  std::string lines;
  for (int i = 0; i < 60000; ++i) {
    lines += i % 13 == 0
                 ? "1 2 x 4 5 6\n"
                 : std::to_string(i % 97) + " -3 7 $1F " + std::to_string(i % 181) + " -120\r\n";
  }
  writeFile("jobs.txt", lines);
  const std::string file = path("jobs.txt");
  for (const bool csv : {false, true}) {
    std::vector<std::string> arguments = {file, "-", file};
    if (csv) arguments.insert(arguments.begin(), "--csv");
    std::vector<std::string> oneJob = arguments;
    oneJob.insert(oneJob.begin(), {"--jobs", "1"});
    const testprocess::Result want =
        testprocess::run(gCommand, oneJob, testprocess::StandardOutput::pipe, file);
    EXPECT_EQ(want.exitStatus, 1);
    ASSERT_GT(want.standardOutput.size(), 3 * lines.size());
    for (const std::vector<std::string>& jobs :
         std::vector<std::vector<std::string>>{{"-j", "3"}, {"--jobs=0"}, {}}) {
      SCOPED_TRACE(testing::PrintToString(jobs) + (csv ? " --csv" : ""));
      std::vector<std::string> withJobs = arguments;
      withJobs.insert(withJobs.begin(), jobs.begin(), jobs.end());
      const testprocess::Result got =
          testprocess::run(gCommand, withJobs, testprocess::StandardOutput::pipe, file);
      EXPECT_EQ(got.exitStatus, 1);
      EXPECT_TRUE(got.standardOutput == want.standardOutput) << "standard output differs";
      EXPECT_EQ(got.standardError, want.standardError);
    }
  }
  const testprocess::Result bad = testprocess::run(gCommand, {"--jobs", "many", file});
  EXPECT_EQ(bad.exitStatus, 2);
  EXPECT_EQ(bad.standardOutput, "");
  EXPECT_EQ(bad.standardError,
            "angles-batch: invalid number of jobs 'many' (0 to 256)\n" + kUsageError);
}

// An input that cannot be opened or read: named with the system's reason,
// and the run goes on with the next file.
TEST_F(BatchProgram, InputsThatFail) {
  const std::string missing = path("missing.txt");
  const testprocess::Result got =
      testprocess::run(gCommand, {missing, gDirectory, path("moves.txt")});
  EXPECT_EQ(got.exitStatus, 2);
  EXPECT_EQ(got.standardOutput, kLine345 + kLine123);
  if (gWindows) {
    EXPECT_EQ(got.standardError.rfind(message(missing, "cannot open: ").substr(0, 30), 0), 0u)
        << got.standardError;
    EXPECT_NE(got.standardError.find(gDirectory + ": cannot "), std::string::npos)
        << got.standardError;
  } else {
    EXPECT_EQ(got.standardError, message(missing, "cannot open: No such file or directory") +
                                     message(gDirectory, "cannot read: Is a directory"));
  }
}

// A broken pipe ends the run quietly; a full disk or a closed standard
// output is reported, with status 2: for the lines of a run, and for the
// usage and the version alike.
TEST_F(BatchProgram, StandardOutputThatFails) {
  using testprocess::StandardOutput;
  const std::string many = path("many.txt");
  const testprocess::Result broken = testprocess::run(gCommand, {many}, StandardOutput::brokenPipe);
  EXPECT_EQ(broken.signal, 0);
  EXPECT_EQ(broken.exitStatus, 0);
  EXPECT_EQ(broken.standardError, "");

  struct Row {
    StandardOutput how;
    const char* reason;
  };
  const Row rows[] = {{StandardOutput::full, "No space left on device"},
                      {StandardOutput::closed, "Bad file descriptor"}};
  for (const std::string& argument : {many, std::string("--help"), std::string("--version")}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(argument + ", " + row.reason);
      const testprocess::Result got = testprocess::run(gCommand, {argument}, row.how);
      EXPECT_EQ(got.signal, 0);
      EXPECT_EQ(got.exitStatus, 2);
      const std::string said = "angles-batch: cannot write standard output: ";
      if (gWindows) {
        EXPECT_EQ(got.standardError.rfind(said, 0), 0u) << got.standardError;
      } else {
        EXPECT_EQ(got.standardError, said + row.reason + "\n");
      }
    }
  }
}

// A run of the program in a child set up by `prepare` (limits, a user, its
// descriptors) just before it execs: standard output and standard error to
// files; standard input the descriptor `input` (kept as the child's 0), or
// closed for kClosed; the environment `environment` when one is given.
constexpr int kClosed = -1;

struct ChildRun {
  bool exited = false;  // else ended by signal `signal`
  int status = -1;
  int signal = 0;
  std::string output;
  std::string errors;
};

std::string readWhole(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), {});
}

ChildRun runInChild(const std::vector<std::string>& arguments, int input,
                    const std::function<void()>& prepare,
                    const std::vector<std::string>* environment = nullptr) {
  const std::string output = path("child.out");
  const std::string errors = path("child.err");
  const int outputFd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int errorsFd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The whole command, so that a runner (an emulator) comes first.
  std::vector<std::string> words = gCommand;
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = environment ? *environment : std::vector<std::string>{};
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(outputFd, 1);
    dup2(errorsFd, 2);
    if (input == kClosed) {
      close(0);
    } else if (input != 0) {
      dup2(input, 0);
    }
    prepare();
    if (environment) {
      execve(argv[0], argv.data(), envp.data());
    } else {
      execvp(argv[0], argv.data());
    }
    _exit(127);
  }
  close(outputFd);
  close(errorsFd);
  ChildRun got;
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return got;
  got.exited = WIFEXITED(status);
  got.status = got.exited ? WEXITSTATUS(status) : -1;
  got.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  got.output = readWhole(output);
  got.errors = readWhole(errors);
  std::remove(output.c_str());
  std::remove(errors.c_str());
  return got;
}

// A regular file as standard input is read from its offset, once, and left
// where reading stopped, for whatever reads it next, on one job and on
// several (whose threads read it at offsets).
TEST_F(BatchProgram, StandardInputAsAFileIsReadFromItsOffsetOnce) {
  std::string lines = "not a move\n";
  const std::size_t skipped = lines.size();
  std::string want;
  for (int i = 0; i < 30000; ++i) {
    lines += i % 2 == 0 ? "0 0 0 3 4 0\n" : "1 2 3 1 2 3\n";
    want += i % 2 == 0 ? kLine345 : kLine123;
  }
  writeFile("offset.txt", lines);
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(std::string("jobs ") + jobs);
    const int input = open(path("offset.txt").c_str(), O_RDONLY);
    ASSERT_GE(input, 0);
    ASSERT_EQ(lseek(input, static_cast<off_t>(skipped), SEEK_SET), static_cast<off_t>(skipped));
    const ChildRun got = runInChild({"--jobs", jobs, "-", "-"}, input, [] {});
    const off_t left = lseek(input, 0, SEEK_CUR);
    close(input);
    ASSERT_TRUE(got.exited) << "signal " << got.signal;
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(got.output == want) << "not the lines after the offset, once";
    EXPECT_EQ(got.errors, "");
    EXPECT_EQ(left, static_cast<off_t>(lines.size())) << "the offset is not where reading ended";
  }
  std::remove(path("offset.txt").c_str());
}

// "-" on a closed standard input is the error it is, whatever comes before
// it: a file opened then is not read again as standard input.
TEST_F(BatchProgram, AClosedStandardInput) {
  const std::string moves = path("moves.txt");
  const std::vector<std::vector<std::string>> rows = {
      {moves, "-"}, {"-", moves}, {moves, "-", moves}, {moves, moves, "-"}};
  for (const std::vector<std::string>& arguments : rows) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const ChildRun got = runInChild(arguments, kClosed, [] {});
    ASSERT_TRUE(got.exited) << "signal " << got.signal;
    EXPECT_EQ(got.status, 2);
    std::string want;
    for (const std::string& name : arguments) {
      if (name != "-") want += kLine345 + kLine123;
    }
    EXPECT_EQ(got.output, want);
    if (gWindows) {
      EXPECT_EQ(got.errors.rfind("angles-batch: -: ", 0), 0u) << got.errors;
    } else {
      EXPECT_EQ(got.errors, message("-", "cannot read: Bad file descriptor"));
    }
  }
}

// A file whose size says nothing of its bytes, as those of /proc report 0:
// the process's own environment, set to hold moves, is read in turn.
TEST_F(BatchProgram, AFileOfReportedSizeZeroIsReadInTurn) {
  if (gWindows) GTEST_SKIP() << "no /proc on Windows";
  if (gCommand.size() > 1) GTEST_SKIP() << "under a runner, /proc/self is the runner's";
  const std::vector<std::string> environment = {"MOVES=\n0 0 0 3 4 0\n1 2 3 1 2 3\n"};
  const std::string name = "/proc/self/environ";
  const ChildRun got = runInChild(
      {name}, 0, [] {}, &environment);
  ASSERT_TRUE(got.exited) << "signal " << got.signal;
  // "MOVES=", the two moves, and the NUL that ends the variable.
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.output, "\r\n" + kLine345 + kLine123 + "\r\n");
  EXPECT_EQ(got.errors,
            message(name + ":1", "1 field where 6 are expected") +
                message(name + ":4", "byte 0x00 at column 1 is neither printable ASCII nor a tab"));
}

// Sanitizers need address space and threads of their own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr const char* kSanitized = "a sanitizer's run cannot take these limits";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr const char* kSanitized = "a sanitizer's run cannot take these limits";
#else
constexpr const char* kSanitized = nullptr;
#endif
#else
constexpr const char* kSanitized = nullptr;
#endif

// The lines of a large file, as a run without limits converts them.
std::string largeInput(std::string& output) {
  std::string lines;
  for (int i = 0; i < 200000; ++i) {
    lines += std::to_string(i % 201 - 100) + " 7 -3 " + std::to_string(i % 37) + " 0 " +
             (i % 11 == 0 ? "x" : std::to_string(i % 5)) + "\n";
  }
  writeFile("large.txt", lines);
  const testprocess::Result want = testprocess::run(gCommand, {"--jobs", "1", path("large.txt")});
  output = want.standardOutput;
  return path("large.txt");
}

// With no thread to be had (a process limit of one: this process), the run
// goes on the main thread alone, with the same bytes, asked for jobs or not.
TEST_F(BatchProgram, NoThreadToBeHad) {
  if (gWindows) GTEST_SKIP() << "the process limit is a POSIX one";
  if (kSanitized != nullptr) GTEST_SKIP() << kSanitized;
  if (gCommand.size() > 1)
    GTEST_SKIP() << "under a runner the limit would bind the runner's threads";
  std::string want;
  const std::string large = largeInput(want);
  ASSERT_GT(want.size(), std::size_t{1} << 20);
  for (const std::vector<std::string>& jobs :
       std::vector<std::vector<std::string>>{{}, {"--jobs", "8"}, {"-j0"}}) {
    SCOPED_TRACE(testing::PrintToString(jobs));
    std::vector<std::string> arguments = jobs;
    arguments.push_back("-");
    const int input = open(large.c_str(), O_RDONLY);
    ASSERT_GE(input, 0);
    const ChildRun got = runInChild(arguments, input, [] {
      // The limit does not bind root: the child becomes nobody first (its
      // descriptors are open already).
      if (geteuid() == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
      }
      const rlimit one{1, 1};
      if (setrlimit(RLIMIT_NPROC, &one) != 0) _exit(126);
    });
    close(input);
    if (got.exited && got.status >= 126) {
      GTEST_SKIP() << "the child cannot become nobody or run the program as nobody here";
    }
    ASSERT_TRUE(got.exited) << "signal " << got.signal << ": " << got.errors.substr(0, 200);
    EXPECT_EQ(got.status, 1);
    EXPECT_TRUE(got.output == want) << "standard output differs";
  }
  std::remove(large.c_str());
}

// Under limits of address space, from roomy to tight: never a signal, and
// either the whole output or the whole lines before memory ran out, then
// the message and status 2.
TEST_F(BatchProgram, AddressSpaceLimits) {
  if (gWindows) GTEST_SKIP() << "the address-space limit is a POSIX one";
  if (gCommand.size() > 1) GTEST_SKIP() << "under a runner the limit would be the runner's";
  if (kSanitized != nullptr) GTEST_SKIP() << kSanitized;
  std::string want;
  const std::string large = largeInput(want);
  struct Row {
    rlim_t megabytes;
    const char* jobs;
  };
  const Row rows[] = {{400, "256"}, {400, "8"}, {100, "256"}, {40, "256"},
                      {20, "8"},    {10, "8"},  {10, "256"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.megabytes) + " MB, --jobs " + row.jobs);
    const ChildRun got = runInChild({"--jobs", row.jobs, large}, 0, [&row] {
      const rlimit limit{row.megabytes << 20, row.megabytes << 20};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    });
    ASSERT_TRUE(got.exited) << "signal " << got.signal << ": " << got.errors.substr(0, 200);
    ASSERT_TRUE(got.status == 1 || got.status == 2) << got.status;
    if (got.status == 1) {
      EXPECT_TRUE(got.output == want) << "standard output differs";
      EXPECT_EQ(got.errors.find("out of memory"), std::string::npos);
    } else {
      EXPECT_TRUE(want.compare(0, got.output.size(), got.output) == 0) << "not a start of it";
      EXPECT_TRUE(got.output.empty() || got.output.back() == '\n') << "a line cut short";
      // After the messages of the lines written (the closing count may
      // follow it).
      const std::string said = "angles-batch: out of memory\n";
      EXPECT_TRUE(got.errors.rfind(said, 0) == 0 ||
                  got.errors.find("\n" + said) != std::string::npos)
          << got.errors.substr(0, 200);
    }
  }
  std::remove(large.c_str());
}

// Under any limit of address space at which one job converts the whole
// input, more jobs do too, with the same bytes, every time: a worker whose
// slots or stack cannot be had is done without, and one that starts takes
// no memory after it, so no run depends on when its threads ran. The
// limits climb past those at which each further worker's stack fits; the
// shortest moves give the most output, plain and explained.
TEST_F(BatchProgram, AnyAddressSpaceThatOneJobFitsIsEnoughForMore) {
  if (gWindows) GTEST_SKIP() << "the address-space limit is a POSIX one";
  if (gCommand.size() > 1) GTEST_SKIP() << "under a runner the limit would be the runner's";
  if (kSanitized != nullptr) GTEST_SKIP() << kSanitized;
#if defined(ANGLES_COVERAGE_BUILD)
  // Some 90 runs of the instrumented program, whose eight workers share
  // atomic counters, take minutes there; every other build of the tests
  // runs it.
  GTEST_SKIP() << "the coverage build's counters make its ninety runs minutes long";
#endif
  struct Mode {
    const char* option;
    int lines;
  };
  const Mode modes[] = {{"--csv", 60000}, {"--explain", 6000}};
  for (const Mode& mode : modes) {
    std::string lines;
    for (int i = 0; i < mode.lines; ++i) lines += "0 0 0 1 1 1\n";
    writeFile("shortest.txt", lines);
    const std::string input = path("shortest.txt");
    std::vector<rlim_t> megabytes;
    for (rlim_t mb = 3; mb <= 60; mb += 3) megabytes.push_back(mb);
    megabytes.insert(megabytes.end(), {100, 400});
    std::size_t compared = 0;
    for (const rlim_t mb : megabytes) {
      const auto limited = [mb] {
        const rlimit limit{mb << 20, mb << 20};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
      };
      const ChildRun one = runInChild({mode.option, "--jobs", "1", input}, 0, limited);
      if (!one.exited || one.status != 0) continue;  // not even one job fits
      ++compared;
      for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(std::string(mode.option) + ", " + std::to_string(mb) + " MB, run " +
                     std::to_string(run));
        const ChildRun more = runInChild({mode.option, "--jobs", "8", input}, 0, limited);
        ASSERT_TRUE(more.exited) << "signal " << more.signal;
        EXPECT_EQ(more.status, 0) << more.errors.substr(0, 200);
        EXPECT_TRUE(more.output == one.output) << "not the bytes of one job";
      }
    }
    // One job fits in most of them.
    EXPECT_GT(compared, megabytes.size() / 2) << mode.option;
  }
  std::remove(path("shortest.txt").c_str());
}

// A write that takes only part of a block (here the file size limit, as a
// full disk would) is reported, and the file keeps only whole lines.
TEST_F(BatchProgram, AWriteCutShortLeavesWholeLines) {
  if (gWindows) GTEST_SKIP() << "the file size limit is a POSIX one";
  const std::string output = path("limited.txt");
  const std::string errors = path("limited.err");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    dup2(open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    dup2(open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    // The whole command, so that a runner (an emulator) comes first.
    std::vector<std::string> words = gCommand;
    words.push_back(path("many.txt"));
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::ifstream written(output, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(written)), {});
  std::ifstream said(errors, std::ios::binary);
  const std::string message((std::istreambuf_iterator<char>(said)), {});
  std::remove(output.c_str());
  std::remove(errors.c_str());
  // 1000 bytes fit 30 whole lines of 33 and the start of one more.
  EXPECT_EQ(bytes.size(), 30 * kLine345.size());
  std::string whole;
  for (int i = 0; i < 30; ++i) whole += kLine345;
  EXPECT_EQ(bytes, whole);
  // The first line (an instrumented build may add its own complaints about
  // the limit after it).
  EXPECT_EQ(message.substr(0, message.find('\n') + 1),
            "angles-batch: cannot write standard output: File too large\n");
}

// A regular file cut short while the program reads it, converted and
// checked, on one job and several. The program reads the file's first chunk,
// then writes its answer into a pipe too small to hold it and waits there;
// only then is the file cut (within its second chunk), and the pipe read
// on. So the chunks after the first are read after the cut, every time: the
// whole lines before the cut are answered, then the message names the file,
// and the status is 2.
TEST_F(BatchProgram, AFileCutShortWhileItIsRead) {
  if (gWindows) GTEST_SKIP() << "the pipe's size is set with a Linux fcntl";
  const std::string name = path("cut.txt");
  const std::size_t cut = 100005;
  for (const bool check : {false, true}) {
    // Lines of 12 bytes, or result lines of 32 whose angles all differ.
    const std::string line = check ? "[0,0,0] => [3,4,0]: uX=45 uY=91\n" : "0 0 0 3 4 0\n";
    std::string lines;
    for (int i = 0; i < 30000; ++i) lines += line;
    const std::size_t whole = cut / line.size();
    std::string want;
    for (std::size_t i = 1; i <= whole; ++i) {
      want += check ? name + ":" + std::to_string(i) + ": uX=45 uY=91 expected uX=45 uY=90\n"
                    : kLine345;
    }
    const std::string failure =
        message(name, "cannot read: the file became shorter while it was read");
    const std::string wantErrors =
        check ? failure + checkCount(static_cast<int>(whole), static_cast<int>(whole), 0) : failure;
    for (const char* jobs : {"1", "3"}) {
      SCOPED_TRACE(std::string(check ? "--check" : "converted") + ", jobs " + jobs);
      writeFile("cut.txt", lines);
      int out[2];
      ASSERT_EQ(pipe(out), 0);
      ASSERT_GE(fcntl(out[1], F_SETPIPE_SZ, 4096), 0);
      const std::string errors = path("cut.err");
      std::vector<std::string> words = gCommand;
      words.insert(words.end(), {"--jobs", jobs});
      if (check) words.push_back("--check");
      words.push_back(name);
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        dup2(out[1], 1);
        dup2(open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        close(out[0]);
        execvp(argv[0], argv.data());
        _exit(127);
      }
      close(out[1]);
      // The first byte of the answer: the first chunk has been read, and
      // the rest of its answer cannot be written until the pipe is read.
      std::string got(1, '\0');
      ASSERT_EQ(read(out[0], got.data(), 1), 1);
      ASSERT_EQ(truncate(name.c_str(), static_cast<off_t>(cut)), 0);
      char block[65536];
      for (ssize_t n; (n = read(out[0], block, sizeof block)) > 0;) {
        got.append(block, static_cast<std::size_t>(n));
      }
      close(out[0]);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), 2);
      EXPECT_TRUE(got == want) << "not the answers to the whole lines before the cut: "
                               << got.size() << " bytes, not " << want.size();
      EXPECT_EQ(readWhole(errors), wantErrors);
      std::remove(errors.c_str());
    }
  }
  std::remove(name.c_str());
}

// Four kinds of line, whose answers are known, in an order that is not
// periodic, so that a line answered for another would show.
struct KnownLines {
  std::string input;
  std::string output;
};

KnownLines knownLines(int count) {
  const char* const moves[] = {"0 0 0 3 4 0\n", "1 2 3 1 2 3\n", "\n", "+1 0x2 $3 -1 %10 &7\r\n"};
  const std::string answers[] = {kLine345, kLine123, "\r\n",
                                 "[1,2,3] => [-1,2,7]: uX=0 uY=334\r\n"};
  KnownLines lines;
  std::uint32_t state = 12345;
  for (int i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    const std::uint32_t kind = (state >> 16) % 4;
    lines.input += moves[kind];
    lines.output += answers[kind];
  }
  return lines;
}

// What an interrupted run wrote: the answers to the first lines, each
// whole, none cut. Says where it goes wrong, without the megabytes.
testing::AssertionResult wholeLinesOf(const std::string& got, const std::string& all) {
  if (got.size() > all.size()) return testing::AssertionFailure() << "more bytes than a whole run";
  const auto wrong = std::mismatch(got.begin(), got.end(), all.begin()).first;
  if (wrong != got.end()) {
    const auto at = static_cast<std::size_t>(wrong - got.begin());
    return testing::AssertionFailure()
           << "differs at byte " << at << ": "
           << testing::PrintToString(got.substr(at > 40 ? at - 40 : 0, 80));
  }
  if (!got.empty() && got.back() != '\n') {
    return testing::AssertionFailure() << got.size() << " bytes, the last line cut: "
                                       << testing::PrintToString(got.substr(got.rfind('\n') + 1));
  }
  return testing::AssertionSuccess();
}

// SIGINT, SIGTERM or SIGHUP at random moments of a long run, into a file
// and into a pipe, on one job and on eight: the output holds whole lines
// only, each the answer to its input line, and the run ends by the signal
// it was sent. Into the pipe the reader is slow, so that the signal comes
// while a block is part written.
TEST_F(BatchProgram, AStoppingSignalLeavesWholeLines) {
  if (gWindows) GTEST_SKIP() << "signals are POSIX ones";
  const KnownLines lines = knownLines(1500000);
  writeFile("signalled.txt", lines.input);
  const std::string input = path("signalled.txt");
  const std::string output = path("signalled.out");
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  std::mt19937 random(2024);
  int ended = 0;
  int runs = 0;
  for (const bool intoPipe : {false, true}) {
    for (const char* jobs : {"1", "8"}) {
      for (int run = 0; run < (intoPipe ? 8 : 24); ++run, ++runs) {
        const int sent = signals[run % 3];
        SCOPED_TRACE(std::string(intoPipe ? "pipe" : "file") + ", jobs " + jobs + ", run " +
                     std::to_string(run) + ", signal " + std::to_string(sent));
        testprocess::Launch launch;
        if (!intoPipe) {
          launch.output = testprocess::StandardOutput::file;
          launch.outputPath = output;
        }
        testprocess::Child child(gCommand, {"--jobs", jobs, input}, launch);
        if (intoPipe) {
          // Up to some 300 KiB, a page at a time: the run waits on the pipe.
          const std::size_t upTo = random() % 300000;
          while (child.output().size() < upTo) {
            const std::size_t before = child.output().size();
            child.readSome(4096, 20);
            if (child.output().size() == before) break;  // it has ended
          }
        } else {
          std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        }
        kill(child.pid(), sent);
        bool timedOut = false;
        testprocess::Result got = child.finish(120, &timedOut);
        ASSERT_FALSE(timedOut);
        if (!intoPipe) {
          std::ifstream written(output, std::ios::binary);
          got.standardOutput.assign(std::istreambuf_iterator<char>(written), {});
        }
        EXPECT_TRUE(wholeLinesOf(got.standardOutput, lines.output));
        EXPECT_EQ(got.standardError, "");
        // A run that finished before the signal came ended as usual.
        if (got.signal == 0) {
          EXPECT_EQ(got.exitStatus, 0);
          EXPECT_EQ(got.standardOutput.size(), lines.output.size());
        } else {
          EXPECT_EQ(got.signal, sent);
          ++ended;
        }
      }
    }
  }
  // The signals came in the middle of the runs, not after them.
  EXPECT_GT(ended, runs / 2);
  std::remove(output.c_str());
  std::remove(input.c_str());
}

// Lines from a pipe whose writer pauses come out before the next one is
// written: each is awaited (the bound is only there to end a failing run)
// before the next goes in. A line sent in two parts waits for its end, a
// last line without an end for the end of the input; a stopping signal
// while the read waits ends the run by that signal.
TEST_F(BatchProgram, LinesFromAPipeComeOutAsTheyArrive) {
  struct Step {
    std::string input;
    std::string output;  // what comes of it, as lines or as CSV
    std::string csv;
  };
  const Step steps[] = {
      {"\xEF\xBB\xBF"
       "0 0 0 3 4 0\n",
       kLine345, "x1,y1,z1,x2,y2,z2,uX,uY\n0,0,0,3,4,0,45,90\n"},
      {"1 2 3 1 2 3\r\n", kLine123, "1,2,3,1,2,3,0,0\n"},
      {"\n", "\r\n", ",,,,,,,\n"},
      {"+1 0x2 $3 -1 %10 &7\n1 2 ", "[1,2,3] => [-1,2,7]: uX=0 uY=334\r\n", "1,2,3,-1,2,7,0,334\n"},
      {"3 1 2 3\n", kLine123, "1,2,3,1,2,3,0,0\n"},
  };
  for (const bool csv : {false, true}) {
    for (const char* jobs : {"1", "8"}) {
      for (const bool interrupted : {false, true}) {
        if (interrupted && gWindows) continue;  // signals are POSIX ones
        SCOPED_TRACE(std::string("jobs ") + jobs + (csv ? ", csv" : "") +
                     (interrupted ? ", interrupted" : ""));
        testprocess::Launch launch;
        launch.inputPipe = true;
        std::vector<std::string> arguments = {"--jobs", jobs};
        if (csv) arguments.push_back("--csv");
        testprocess::Child child(gCommand, arguments, launch);
        std::string want;
        for (const Step& step : steps) {
          SCOPED_TRACE(testing::PrintToString(step.input));
          want += csv ? step.csv : step.output;
          ASSERT_TRUE(child.write(step.input));
          ASSERT_TRUE(child.awaitOutput(want.size(), 20)) << child.output();
          EXPECT_EQ(child.output(), want);
        }
        if (interrupted) {
          kill(child.pid(), SIGTERM);
        } else {
          ASSERT_TRUE(child.write("1 2 3 1 2 3"));  // ended by the end of the input
          want += csv ? "1,2,3,1,2,3,0,0\n" : kLine123;
        }
        bool timedOut = false;
        const testprocess::Result got = child.finish(60, &timedOut);
        EXPECT_FALSE(timedOut);
        EXPECT_EQ(got.signal, interrupted ? SIGTERM : 0);
        EXPECT_EQ(got.exitStatus, interrupted ? -1 : 0);
        EXPECT_EQ(got.standardOutput, want);
        EXPECT_EQ(got.standardError, "");
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testprocess::TestCommand arguments;
  if (!testprocess::readTestCommand(argc, argv, {"--version-is"},
                                    "batch_program_test --version-is V [--windows] <command...>",
                                    arguments)) {
    return 2;
  }
  gCommand = arguments.command;
  gWindows = arguments.windows;
  gVersion = arguments.values["--version-is"];
  return RUN_ALL_TESTS();
}
