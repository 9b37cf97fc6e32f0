#include "platform/signals.h"

#include <signal.h>

#include <cerrno>
#include <csignal>

namespace velum {

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

void noteSignal(int signal) {
  if (g_stopSignal == 0) g_stopSignal = signal;
}

}  // namespace

void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  // Restarted system calls keep reads and waits working; the command looks
  // at the noted signal between its steps.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int StopSignal() {
  return g_stopSignal;
}

void RequestStop(int signal) {
  noteSignal(signal);
}

Status StopRequested() {
  if (g_stopSignal == 0) return {};
  return Error(Sprintf("interrupted by signal %d", static_cast<int>(g_stopSignal)), EINTR);
}

bool ProcessExists(int pid) {
  if (pid <= 0) return false;
  return kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace velum
