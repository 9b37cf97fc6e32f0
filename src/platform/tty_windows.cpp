#include "platform/tty.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/escape_filter.h"
#include "platform/wide.h"

namespace velum {

namespace {

// The bytes at the end of `text` that begin a UTF-8 character still to come.
size_t unfinishedTail(const std::string& text) {
  for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    auto c = static_cast<unsigned char>(text[text.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return want > back ? back : 0;
  }
  return 0;
}

// For a console that shows escape sequences instead of obeying them: the
// standard output and error of velum become a pipe, and a thread writes
// what comes through it to the console without the sequences, so that the
// messages read as plain text.
struct PlainConsole {
  HANDLE console = nullptr;
  HANDLE readEnd = nullptr;
  HANDLE thread = nullptr;

  static DWORD WINAPI copy(void* self) {
    auto* plain = static_cast<PlainConsole*>(self);
    EscapeFilter filter;
    std::string text;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(plain->readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) {
      text += FilterEscapes(filter, std::string_view(buffer, n));
      size_t tail = unfinishedTail(text);
      std::wstring wide = Widen(std::string_view(text).substr(0, text.size() - tail));
      text.erase(0, text.size() - tail);
      DWORD written = 0;
      if (!wide.empty()) {
        WriteConsoleW(plain->console, wide.data(), static_cast<DWORD>(wide.size()), &written,
                      nullptr);
      }
    }
    return 0;
  }

  bool start(HANDLE output) {
    console = output;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) return false;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_BINARY | _O_WRONLY);
    if (fd < 0) {
      CloseHandle(readEnd);
      CloseHandle(writeEnd);
      return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    _dup2(fd, 1);
    DWORD mode = 0;
    bool errorToConsole = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode);
    if (errorToConsole) _dup2(fd, 2);
    _close(fd);
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
    if (errorToConsole) SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(2)));
    thread = CreateThread(nullptr, 0, copy, this, 0, nullptr);
    return thread != nullptr;
  }

  // Lets the thread write what is left before the process ends.
  void finish() {
    std::fflush(stdout);
    std::fflush(stderr);
    _close(1);
    _close(2);
    // Programs velum started may still hold the pipe: not waited for long.
    if (thread != nullptr) WaitForSingleObject(thread, 2000);
  }
};

PlainConsole plainConsole;

void finishPlainConsole() {
  plainConsole.finish();
}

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
    // velum's text is UTF-8 with "\n" line ends: passed on as it is, not
    // translated by the C runtime, and a whole piece at a time (velum flushes
    // after each message) rather than byte by byte, which would cut its
    // characters apart.
    _setmode(_fileno(stdout), _O_BINARY);
    std::setvbuf(stdout, nullptr, _IOFBF, 16384);
    DWORD errorMode = 0;
    if (GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &errorMode)) {
      _setmode(_fileno(stderr), _O_BINARY);
      std::setvbuf(stderr, nullptr, _IOFBF, 16384);
    }
    savedMode = mode;
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
      sequences = true;
    } else if (SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
      sequences = true;
      modeChanged = true;
    } else if (plainConsole.start(output)) {
      std::atexit(finishPlainConsole);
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
  HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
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

bool StdoutIsPlainConsole() {
  return console().isConsole && !console().sequences;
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
