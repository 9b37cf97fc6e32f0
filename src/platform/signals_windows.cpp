#include "platform/signals.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <mutex>

namespace velum {

namespace {

// The console's events, named by the signals they stand for on other
// systems: Ctrl-C and Ctrl-Break are SIGINT, closing the console window
// SIGHUP, logging off and shutting down SIGTERM.
constexpr int kHangUp = 1;
constexpr int kInterrupt = SIGINT;
constexpr int kTerminate = SIGTERM;

int signalOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: return kInterrupt;
    case CTRL_CLOSE_EVENT: return kHangUp;
    default: return kTerminate;
  }
}

// What an interrupt does to velum.
enum Regime : int {
  kDefault = -1,  // nothing installed: the process ends
  kStop = 0,      // note the first one for StopRequested
  kGuard = 1,     // record the last one for PendingInterrupt
  kHold = 2,      // record the last one and hand it on to the foreground program
};

std::atomic<int> regime{kDefault};
// The first interrupt under kStop; kept for the whole run.
std::atomic<int> stopSignal{0};
// The last interrupt under kGuard or kHold; begins at 0 with each of them.
std::atomic<int> recorded{0};
// The foreground program under kHold, 0 when there is none.
std::atomic<DWORD> handOnTo{0};
// Regime changes and the handler take turns, so that no interrupt is
// handled half-way through a change.
std::mutex turns;

BOOL CALLBACK closeWindowOf(HWND window, LPARAM pid) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == static_cast<DWORD>(pid) && IsWindowVisible(window)) {
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  return TRUE;
}

// Hands an interrupt on to the foreground program. A console program that
// shares velum's console has had the console's event itself; a program with
// windows (Firefox) is asked to close them, as if the user had.
void handOn(DWORD pid) {
  EnumWindows(closeWindowOf, static_cast<LPARAM>(pid));
}

// What the handler does with an interrupt under the regime in force; false
// when nothing is installed and the process is to end.
bool take(int signal) {
  switch (regime.load()) {
    case kStop: {
      int none = 0;
      stopSignal.compare_exchange_strong(none, signal);
      return true;
    }
    case kGuard: recorded = signal; return true;
    case kHold:
      recorded = signal;
      if (DWORD child = handOnTo.load(); child != 0) handOn(child);
      return true;
    default: return false;
  }
}

BOOL WINAPI onConsoleEvent(DWORD event) {
  int signal = signalOf(event);
  {
    std::lock_guard<std::mutex> lock(turns);
    if (!take(signal)) EndByInterrupt(signal);
  }
  // The system ends the process as soon as the handler of a close, log-off
  // or shut-down returns: give the command the few seconds the system
  // allows to put back what it changed, and end by itself.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    Sleep(4500);
  }
  return TRUE;
}

void installHandler() {
  static std::once_flag once;
  std::call_once(once, [] { SetConsoleCtrlHandler(onConsoleEvent, TRUE); });
}

// The handling a guard or a hold replaced, put back when it ends.
struct Previous {
  int regime = kDefault;
  int recorded = 0;
};

void enter(Regime next, Previous* previous) {
  installHandler();
  std::lock_guard<std::mutex> lock(turns);
  if (previous) {
    previous->regime = regime;
    previous->recorded = recorded;
    recorded = 0;
  }
  regime = next;
}

// Puts back the handling from before; returns the interrupt recorded
// meanwhile.
int leave(const Previous& previous) {
  std::lock_guard<std::mutex> lock(turns);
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
  enter(kStop, nullptr);
}

int StopSignal() {
  return stopSignal;
}

void RequestStop(int signal) {
  int none = 0;
  stopSignal.compare_exchange_strong(none, signal);
}

Status StopRequested() {
  if (stopSignal == 0) return {};
  return Error(Sprintf("interrupted by signal %d", static_cast<int>(stopSignal)), EINTR);
}

InterruptGuard::InterruptGuard() {
  if (guardDepth++ > 0) return;
  enter(kGuard, &beforeGuard);
}

InterruptGuard::~InterruptGuard() {
  if (--guardDepth > 0) return;
  // The interrupt recorded meanwhile is handled again under the handling put
  // back, as if it came now.
  if (int signal = leave(beforeGuard); signal != 0) {
    bool taken;
    {
      std::lock_guard<std::mutex> lock(turns);
      taken = take(signal);
    }
    if (!taken) EndByInterrupt(signal);
  }
}

int PendingInterrupt() {
  return guardDepth > 0 ? recorded.load() : 0;
}

InterruptHold::InterruptHold() {
  enter(kHold, &beforeHold);
}

InterruptHold::~InterruptHold() {
  handOnTo.store(0);
  leave(beforeHold);
}

int InterruptHold::received() const {
  return regime == kHold ? recorded.load() : 0;
}

void HandInterruptsTo(int pid) {
  std::lock_guard<std::mutex> lock(turns);
  handOnTo.store(static_cast<DWORD>(pid));
  // An interrupt that came while the program was being started: it had no
  // console event of its own nor a window yet, so it is ended.
  if (pid > 0 && regime == kHold && recorded != 0) {
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid))) {
      TerminateProcess(process, static_cast<UINT>(128 + recorded));
      CloseHandle(process);
    }
  }
}

void EndByInterrupt(int signal) {
  std::fflush(nullptr);
  // At once, as the signal would elsewhere: no exit handlers, and nothing
  // waits for locks the other threads hold.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(128 + signal));
  ExitProcess(static_cast<UINT>(128 + signal));
}

void SignalSelf(int signal) {
  constexpr int kHangUp = 1, kInterrupt = 2, kTerminate = 15;
  if (signal == kInterrupt || signal == kHangUp || signal == kTerminate) {
    RequestStop(signal);
    return;
  }
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), 128 + static_cast<unsigned>(signal));
}

bool ProcessExists(int pid) {
  if (pid <= 0) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

}  // namespace velum
