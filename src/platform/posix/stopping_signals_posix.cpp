#include "stopping_signals_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "descriptors_posix.h"

namespace angles::platform {

namespace {

constexpr int kStoppingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Touched by the handler: lock-free atomics and plain descriptors only.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");
std::atomic<bool> gStopping{false};
std::atomic<int> gSignal{0};
std::atomic<bool> gCaught[sizeof kStoppingSignals / sizeof kStoppingSignals[0]];
int gWake[2] = {-1, -1};

void setDefault(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// Only async-signal-safe calls: sigaction, write.
void onStoppingSignal(int signal) {
  const int saved = errno;
  // The next stopping signal finds the default action: it ends the run at
  // once, even in the middle of a write that cannot finish.
  for (std::size_t i = 0; i < sizeof kStoppingSignals / sizeof kStoppingSignals[0]; ++i) {
    if (gCaught[i].load()) setDefault(kStoppingSignals[i]);
  }
  int expected = 0;
  gSignal.compare_exchange_strong(expected, signal);
  gStopping.store(true);
  if (gWake[1] >= 0) {
    const char byte = 0;
    static_cast<void>(::write(gWake[1], &byte, 1));  // non-blocking: one byte is enough
  }
  errno = saved;
}

}  // namespace

const std::atomic<bool>& catchStoppingSignals() {
  int wake[2] = {-1, -1};
  if (::pipe(wake) == 0) {
    // (Above the standard streams, or a closed standard input would read
    // this pipe.)
    wake[0] = aboveStandardStreams(wake[0]);
    wake[1] = aboveStandardStreams(wake[1]);
    if (wake[0] < 0 || wake[1] < 0) {
      for (const int end : wake) {
        if (end >= 0) ::close(end);
      }
      wake[0] = wake[1] = -1;
    }
  }
  if (wake[0] >= 0) {
    for (const int end : wake) {
      ::fcntl(end, F_SETFD, FD_CLOEXEC);
      ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    gWake[0] = wake[0];
    gWake[1] = wake[1];
  }
  struct sigaction action {};
  action.sa_handler = onStoppingSignal;
  // No SA_RESTART: a read or write that waits returns EINTR on the thread
  // that takes the signal, which then looks at the flag. While the handler
  // runs, the other stopping signals wait.
  action.sa_flags = 0;
  sigemptyset(&action.sa_mask);
  for (const int signal : kStoppingSignals) sigaddset(&action.sa_mask, signal);
  for (std::size_t i = 0; i < sizeof kStoppingSignals / sizeof kStoppingSignals[0]; ++i) {
    struct sigaction before {};
    if (sigaction(kStoppingSignals[i], nullptr, &before) != 0 || before.sa_handler == SIG_IGN) {
      continue;  // ignored by whoever started the run (nohup, a background job): kept so
    }
    gCaught[i].store(true);
    sigaction(kStoppingSignals[i], &action, nullptr);
  }
  return gStopping;
}

int stoppingSignalDescriptor() { return gWake[0]; }

bool stoppingSignalCame() { return gStopping.load(std::memory_order_relaxed); }

void endByStoppingSignal() {
  const int signal = gSignal.load();
  if (signal == 0) return;
  setDefault(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
}

}  // namespace angles::platform
