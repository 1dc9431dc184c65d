#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace testprocess {

namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// Reads both pipes until the child has exited and nothing more is waiting.
// A pipe may stay open after the child is gone (an emulator's helper
// processes can inherit it), so the end of the child, not the end of the
// pipe, ends the collection.
int collect(pid_t child, int outFd, int errFd, std::string& out, std::string& err) {
  std::string* sinks[2] = {&out, &err};
  int fds[2] = {outFd, errFd};
  for (int fd : fds) {
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  char buffer[65536];
  auto readAvailable = [&]() {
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
  };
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
    readAvailable();
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    check(done == 0 || errno == EINTR, "waitpid");
  }
  readAvailable();  // whatever the child wrote before it ended
  for (int fd : fds) {
    if (fd >= 0) close(fd);
  }
  return status;
}

}  // namespace

Result run(const std::vector<std::string>& command, const std::vector<std::string>& arguments,
           StandardOutput output, const std::string& inputPath) {
  std::vector<std::string> words = command;
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  check(pipe(errPipe) == 0, "pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!inputPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
  }
  switch (output) {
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
  }
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, errPipe[0]);
  posix_spawn_file_actions_addclose(&actions, errPipe[1]);

  // The child gets the default disposition of SIGPIPE, whatever ours is, so
  // that a program which does not guard against it would die of it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (outPipe[1] >= 0) close(outPipe[1]);
  close(errPipe[1]);
  check(spawned == 0, "posix_spawnp");

  Result result;
  const int status = collect(child, output == StandardOutput::pipe ? outPipe[0] : -1, errPipe[0],
                             result.standardOutput, result.standardError);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace testprocess
