#include "platform/interrupt.h"

#include <signal.h>

#include <csignal>
#include <iterator>

namespace velum {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t pending = 0;
int depth = 0;
struct sigaction saved[std::size(kSignals)];

extern "C" void recordSignal(int sig) {
  pending = sig;
}

}  // namespace

InterruptGuard::InterruptGuard() {
  if (depth++ > 0) return;
  pending = 0;
  struct sigaction action {};
  action.sa_handler = recordSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking call returns with EINTR
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], &action, &saved[i]);
    // A signal the process was told to ignore stays ignored.
    if (saved[i].sa_handler == SIG_IGN) sigaction(kSignals[i], &saved[i], nullptr);
  }
}

InterruptGuard::~InterruptGuard() {
  if (--depth > 0) return;
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &saved[i], nullptr);
  int sig = pending;
  pending = 0;
  if (sig != 0) raise(sig);
}

int PendingInterrupt() {
  return pending;
}

}  // namespace velum
