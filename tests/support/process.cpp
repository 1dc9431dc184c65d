#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

extern char** environ;

namespace testprocess {

namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// Appends what is waiting in each of the two non-blocking pipes to its sink,
// and closes a pipe at its end (its descriptor becomes -1).
void readAvailable(int (&fds)[2], std::string* const (&sinks)[2]) {
  char buffer[65536];
  for (int i = 0; i < 2; ++i) {
    while (fds[i] >= 0) {
      const ssize_t n = read(fds[i], buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) {  // end of pipe
        close(fds[i]);
        fds[i] = -1;
      }
      break;  // EAGAIN: nothing more for now
    }
  }
}

// Reads both pipes until the child has exited and nothing more is waiting.
// A pipe may stay open after the child is gone (an emulator's helper
// processes can inherit it), so the end of the child, not the end of the
// pipe, ends the collection.
int collect(pid_t child, int outFd, int errFd, std::string& out, std::string& err) {
  std::string* const sinks[2] = {&out, &err};
  int fds[2] = {outFd, errFd};
  for (int fd : fds) {
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  int status = 0;
  for (;;) {
    if (fds[0] < 0 && fds[1] < 0) {
      // Both pipes are at their end: nothing left to read, only the exit.
      const pid_t done = waitpid(child, &status, 0);
      if (done == child) break;
      check(errno == EINTR, "waitpid");
      continue;
    }
    pollfd polled[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    poll(polled, 2, 50);
    readAvailable(fds, sinks);
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    check(done == 0 || errno == EINTR, "waitpid");
  }
  readAvailable(fds, sinks);  // whatever the child wrote before it ended
  for (int fd : fds) {
    if (fd >= 0) close(fd);
  }
  return status;
}

struct Spawned {
  pid_t pid = -1;
  int input = -1;   // the writing end of its standard input, for inputPipe
  int output = -1;  // the reading end of its standard output, for a pipe
  int errors = -1;  // the reading end of its standard error
};

Spawned spawn(const std::vector<std::string>& command, const std::vector<std::string>& arguments,
              const Launch& launch) {
  std::vector<std::string> words = command;
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int inPipe[2] = {-1, -1};
  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  check(pipe(errPipe) == 0, "pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (launch.inputPipe) {
    check(pipe(inPipe) == 0, "pipe");
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_addclose(&actions, inPipe[0]);
    posix_spawn_file_actions_addclose(&actions, inPipe[1]);
  } else if (!launch.inputPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, 0, launch.inputPath.c_str(), O_RDONLY, 0);
  }
  switch (launch.output) {
    case StandardOutput::pipe:
      check(pipe(outPipe) == 0, "pipe");
      posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
      posix_spawn_file_actions_addclose(&actions, outPipe[0]);
      posix_spawn_file_actions_addclose(&actions, outPipe[1]);
      break;
    case StandardOutput::closed:
      posix_spawn_file_actions_addclose(&actions, 1);
      break;
    case StandardOutput::full:
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
      break;
    case StandardOutput::brokenPipe:
      check(pipe(outPipe) == 0, "pipe");
      close(outPipe[0]);  // nobody will ever read
      outPipe[0] = -1;
      posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
      posix_spawn_file_actions_addclose(&actions, outPipe[1]);
      break;
    case StandardOutput::file:
      posix_spawn_file_actions_addopen(&actions, 1, launch.outputPath.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
      break;
  }
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, errPipe[0]);
  posix_spawn_file_actions_addclose(&actions, errPipe[1]);

  // The child gets the default disposition of SIGPIPE, whatever ours is, so
  // that a program which does not guard against it would die of it; and of
  // the stopping signals, which a test runner started in the background may
  // have ignored.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  Spawned child;
  const int spawned =
      posix_spawnp(&child.pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (inPipe[0] >= 0) close(inPipe[0]);
  if (outPipe[1] >= 0) close(outPipe[1]);
  close(errPipe[1]);
  check(spawned == 0, "posix_spawnp");
  child.input = inPipe[1];
  child.output = launch.output == StandardOutput::pipe ? outPipe[0] : -1;
  child.errors = errPipe[0];
  return child;
}

void describe(int status, Result& result) {
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

}  // namespace

Result run(const std::vector<std::string>& command, const std::vector<std::string>& arguments,
           StandardOutput output, const std::string& inputPath) {
  Launch launch;
  launch.output = output;
  launch.inputPath = inputPath;
  const Spawned child = spawn(command, arguments, launch);
  Result result;
  describe(
      collect(child.pid, child.output, child.errors, result.standardOutput, result.standardError),
      result);
  return result;
}

Child::Child(const std::vector<std::string>& command, const std::vector<std::string>& arguments,
             const Launch& launch) {
  // A child that has gone makes our writes fail with EPIPE, not a signal.
  signal(SIGPIPE, SIG_IGN);
  const Spawned child = spawn(command, arguments, launch);
  pid_ = child.pid;
  input_ = child.input;
  outputFd_ = child.output;
  errors_ = child.errors;
}

Child::~Child() {
  closeInput();
  if (!reaped_) {
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  for (const int fd : {outputFd_, errors_}) {
    if (fd >= 0) close(fd);
  }
}

bool Child::write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(input_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void Child::closeInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

bool Child::awaitOutput(std::size_t size, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  char buffer[65536];
  while (output_.size() < size && outputFd_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd polled{outputFd_, POLLIN, 0};
    if (poll(&polled, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = read(outputFd_, buffer, std::min(sizeof buffer, size - output_.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // the end of its output
    output_.append(buffer, static_cast<std::size_t>(n));
  }
  return output_.size() >= size;
}

void Child::readSome(std::size_t size, int seconds) {
  pollfd polled{outputFd_, POLLIN, 0};
  if (outputFd_ < 0 || poll(&polled, 1, seconds * 1000) <= 0) return;
  std::string buffer(size, '\0');
  const ssize_t n = read(outputFd_, &buffer[0], size);
  if (n > 0) output_.append(buffer, 0, static_cast<std::size_t>(n));
}

Result Child::finish(int seconds, bool* timedOut) {
  closeInput();
  // Both streams are read as collect reads them, but with a bound.
  Result result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int fds[2] = {outputFd_, errors_};
  std::string* const sinks[2] = {&output_, &errorsText_};
  for (int fd : fds) {
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  char buffer[65536];
  int status = 0;
  bool killed = false;
  for (;;) {
    pollfd polled[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    poll(polled, 2, 20);
    readAvailable(fds, sinks);
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      if (fds[0] < 0 && fds[1] < 0) break;
      // What it wrote before it ended is still to be read; its pipes may
      // stay open in processes it left, so one pass to the bytes there now
      // ends it.
      for (int i = 0; i < 2; ++i) {
        while (fds[i] >= 0) {
          const ssize_t n = read(fds[i], buffer, sizeof buffer);
          if (n <= 0) break;
          sinks[i]->append(buffer, static_cast<std::size_t>(n));
        }
      }
      break;
    }
    if (!killed && std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      killed = true;
    }
  }
  for (int& fd : fds) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  outputFd_ = -1;
  errors_ = -1;
  if (timedOut != nullptr) *timedOut = killed;
  describe(status, result);
  result.standardOutput = output_;
  result.standardError = errorsText_;
  return result;
}

}  // namespace testprocess
