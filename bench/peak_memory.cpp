/*
 * Forks a child that asks to be traced, lets it run from its exec stop to its exit stop, and there
 * reads its high-water mark from /proc.
 */
#include "peak_memory.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

long peakKilobytes(std::vector<std::string> words) {
  std::vector<char*> argv;
  // The pointers lead into words, this function's own copy, so they stay valid up to the exec.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);  // stopped at the exec
  ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
  ptrace(PTRACE_CONT, child, nullptr, nullptr);
  long peak = -1;
  while (waitpid(child, &status, 0) == child) {
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    // SIGTRAP is 5 and the exit event 6, so this matches 0x605; the address space still exists at
    // this stop.
    if ((status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      std::FILE* file = std::fopen(("/proc/" + std::to_string(child) + "/status").c_str(), "r");
      char line[256];
      while (file != nullptr && std::fgets(line, sizeof line, file) != nullptr) {
        if (std::sscanf(line, "VmHWM: %ld kB", &peak) == 1) break;
      }
      if (file != nullptr) std::fclose(file);
    }
    ptrace(PTRACE_CONT, child, nullptr, nullptr);
  }
  // Still -1 if tracing was refused: the first wait then reaps the child and the loop's wait
  // fails.
  return peak;
}
