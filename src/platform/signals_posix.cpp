#include "platform/signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>

namespace velum {

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler does with an interrupt.
enum Regime : int {
  kStop = 0,   // note the first one for StopRequested
  kGuard = 1,  // record the last one for PendingInterrupt
  kHold = 2,   // record the last one and hand it on to the foreground program
};

volatile std::sig_atomic_t regime = kStop;
// The first interrupt under kStop; kept for the whole run.
volatile std::sig_atomic_t stopSignal = 0;
// The last interrupt under kGuard or kHold; begins at 0 with each of them.
volatile std::sig_atomic_t recorded = 0;
// The foreground program under kHold, 0 when there is none.
std::atomic<pid_t> handOnTo{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

extern "C" void onInterrupt(int signal) {
  int savedErrno = errno;
  if (regime == kStop) {
    if (stopSignal == 0) stopSignal = signal;
  } else {
    recorded = signal;
    if (regime == kHold) {
      pid_t child = handOnTo.load();
      if (child > 0) kill(child, signal);
    }
  }
  errno = savedErrno;
}

// The handling a guard or a hold replaced, put back when it ends.
struct Previous {
  struct sigaction actions[std::size(kInterrupts)];
  std::sig_atomic_t regime = kStop;
  std::sig_atomic_t recorded = 0;
};

// Keeps the interrupts waiting while a regime changes, so that none is
// handled half-way.
class BlockInterrupts {
 public:
  BlockInterrupts() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kInterrupts) sigaddset(&set, signal);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~BlockInterrupts() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

// Installs the handler for `next`. Without `restartCalls` a blocking call
// returns with EINTR when an interrupt comes; with `keepIgnored` an
// interrupt the process was told to ignore stays ignored.
void enter(Regime next, bool restartCalls, bool keepIgnored, Previous* previous) {
  BlockInterrupts blocked;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = restartCalls ? SA_RESTART : 0;
  for (size_t i = 0; i < std::size(kInterrupts); ++i) {
    sigaction(kInterrupts[i], &action, previous ? &previous->actions[i] : nullptr);
    if (keepIgnored && previous && previous->actions[i].sa_handler == SIG_IGN) {
      sigaction(kInterrupts[i], &previous->actions[i], nullptr);
    }
  }
  if (previous) {
    previous->regime = regime;
    previous->recorded = recorded;
    recorded = 0;
  }
  regime = next;
}

// Puts back the handling from before; returns the interrupt recorded
// meanwhile. One that comes while this runs is handled after it, under the
// handling put back.
int leave(const Previous& previous) {
  BlockInterrupts blocked;
  for (size_t i = 0; i < std::size(kInterrupts); ++i) {
    sigaction(kInterrupts[i], &previous.actions[i], nullptr);
  }
  int signal = recorded;
  regime = previous.regime;
  recorded = previous.recorded;
  return signal;
}

int guardDepth = 0;
Previous beforeGuard;
Previous beforeHold;

}  // namespace

void InstallStopHandlers() {
  // Restarted system calls keep reads and waits working; the command looks
  // at the noted signal between its steps.
  enter(kStop, /*restartCalls=*/true, /*keepIgnored=*/false, nullptr);
}

int StopSignal() {
  return stopSignal;
}

void RequestStop(int signal) {
  if (stopSignal == 0) stopSignal = signal;
}

Status StopRequested() {
  if (stopSignal == 0) return {};
  return Error(Sprintf("interrupted by signal %d", static_cast<int>(stopSignal)), EINTR);
}

InterruptGuard::InterruptGuard() {
  if (guardDepth++ > 0) return;
  enter(kGuard, /*restartCalls=*/false, /*keepIgnored=*/true, &beforeGuard);
}

InterruptGuard::~InterruptGuard() {
  if (--guardDepth > 0) return;
  if (int signal = leave(beforeGuard); signal != 0) raise(signal);
}

int PendingInterrupt() {
  return guardDepth > 0 ? static_cast<int>(recorded) : 0;
}

InterruptHold::InterruptHold() {
  enter(kHold, /*restartCalls=*/true, /*keepIgnored=*/false, &beforeHold);
}

InterruptHold::~InterruptHold() {
  handOnTo.store(0);
  leave(beforeHold);
}

int InterruptHold::received() const {
  return regime == kHold ? static_cast<int>(recorded) : 0;
}

void HandInterruptsTo(int pid) {
  handOnTo.store(pid);
  // An interrupt that came while the program was being started.
  if (pid > 0 && regime == kHold && recorded != 0) kill(pid, recorded);
}

void EndByInterrupt(int signal) {
  std::fflush(nullptr);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);
}

void SignalSelf(int signal) {
  raise(signal);
}

bool ProcessExists(int pid) {
  if (pid <= 0) return false;
  return kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace velum
