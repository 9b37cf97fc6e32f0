#include "platform/tty.h"

#include <windows.h>

#include <initializer_list>

namespace velum {

namespace {

// The console velum writes to, made ready when the program starts: UTF-8
// output, and the escape sequences of colours and cursor movement taken as
// such (virtual-terminal processing). Both are put back at exit, since they
// stay with the console after velum.
struct Console {
  HANDLE output = nullptr;
  bool isConsole = false;
  bool sequences = false;  // virtual-terminal processing is on
  UINT savedCodePage = 0;
  DWORD savedMode = 0;
  bool modeChanged = false;

  Console() {
    output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (output == nullptr || output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode)) {
      return;
    }
    isConsole = true;
    savedCodePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    savedMode = mode;
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
      sequences = true;
    } else if (SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
      sequences = true;
      modeChanged = true;
    }
  }
  ~Console() {
    if (!isConsole) return;
    if (modeChanged) SetConsoleMode(output, savedMode);
    if (savedCodePage != 0) SetConsoleOutputCP(savedCodePage);
  }
};

Console& console() {
  static Console prepared;
  return prepared;
}

// Prepared before main() runs, so that the first line is already right.
const bool preparedAtStart = (console(), true);

// The visible part of the console's window, from standard output, standard
// error or the console itself.
bool windowOf(SMALL_RECT& window) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  for (DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    if (GetConsoleScreenBufferInfo(GetStdHandle(which), &info)) {
      window = info.srWindow;
      return true;
    }
  }
  HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE) return false;
  bool ok = GetConsoleScreenBufferInfo(screen, &info);
  CloseHandle(screen);
  if (ok) window = info.srWindow;
  return ok;
}

}  // namespace

// A console counts as a terminal when it takes the escape sequences the
// colours and the progress line are written with; an older console that
// does not is written to as a file would be.
bool StdoutIsTerminal() {
  return console().isConsole && console().sequences;
}

int TerminalColumns() {
  SMALL_RECT window{};
  if (windowOf(window) && window.Right >= window.Left) return window.Right - window.Left + 1;
  return 80;
}

int TerminalRows() {
  SMALL_RECT window{};
  if (windowOf(window) && window.Bottom >= window.Top) return window.Bottom - window.Top + 1;
  return 24;
}

}  // namespace velum
