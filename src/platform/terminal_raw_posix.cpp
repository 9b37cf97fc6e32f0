/*
 * Reads single keys from standard input by way of termios and poll, and writes straight to file
 * descriptors. The RawTerminal constructor saves the settings before changing them and the
 * destructor puts them back. Between the two, readKey gathers bytes in a buffer that outlives each
 * call, and DecodeKey cuts keys from its front.
 */
#include "platform/terminal_raw.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/signals.h"

namespace velum {

namespace {

constexpr const char* kShowCursor = "\x1b[?25h";
constexpr const char* kHideCursor = "\x1b[?25l";

// How long to wait for the rest of an escape sequence before taking a lone
// ESC as the Escape key.
constexpr int kSequenceWaitMs = 50;
// How often a prompt waiting for a key looks for a stop signal.
constexpr int kStopCheckMs = 100;

bool readable(int timeoutMs) {
  struct pollfd fd {};
  fd.fd = STDIN_FILENO;
  fd.events = POLLIN;
  while (true) {
    int rc = poll(&fd, 1, timeoutMs);
    // An interrupted wait starts again with the full timeout.
    if (rc < 0 && errno == EINTR) continue;
    return rc > 0;
  }
}

}  // namespace

bool InputIsTerminal() {
  return isatty(STDIN_FILENO) == 1;
}

void WriteToTerminal(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

TerminalSize PromptTerminalSize() {
  TerminalSize size;
  struct winsize ws {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 || ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) == 0) {
    // A terminal that reports 0 keeps the default for that dimension.
    if (ws.ws_col > 0) size.cols = ws.ws_col;
    if (ws.ws_row > 0) size.rows = ws.ws_row;
  }
  return size;
}

struct RawTerminal::State {
  struct termios saved {};
  bool active = false;
  bool cursorHidden = false;
  std::string pending;

  // Drops only the bytes this key used: if three arrive and the key has length 1, two stay for the
  // next call.
  Key take(const Key& key) {
    pending.erase(0, key.length);
    return key;
  }
};

RawTerminal::RawTerminal() : state_(std::make_unique<State>()) {
  // Buffered output must go out first, since WriteToTerminal bypasses stdio and would overtake it.
  std::fflush(stdout);
  if (tcgetattr(STDIN_FILENO, &state_->saved) != 0) return;
  struct termios raw = state_->saved;
  // Without ICRNL, Enter arrives as "\r" rather than "\n"; without ISIG, Ctrl-C arrives as byte 3.
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  state_->active = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

RawTerminal::~RawTerminal() {
  if (state_->cursorHidden) WriteToTerminal(kShowCursor);
  if (state_->active) tcsetattr(STDIN_FILENO, TCSANOW, &state_->saved);
}

bool RawTerminal::active() const {
  return state_->active;
}

void RawTerminal::hideCursor() {
  WriteToTerminal(kHideCursor);
  state_->cursorHidden = true;
}

Key RawTerminal::readKey() {
  std::string& pending = state_->pending;
  while (true) {
    if (!pending.empty()) {
      if (auto key = DecodeKey(pending, true)) return state_->take(*key);
      // Nothing followed in time, so the bytes are decoded as they stand; the dereference relies
      // on a key coming back for them.
      if (!readable(kSequenceWaitMs)) return state_->take(*DecodeKey(pending, false));
    }
    // A stop signal that arrives while waiting for a key ends the prompt
    // as Ctrl-C does.
    while (true) {
      struct pollfd fd {};
      fd.fd = STDIN_FILENO;
      fd.events = POLLIN;
      int rc = poll(&fd, 1, kStopCheckMs);
      if (rc > 0 || (rc < 0 && errno != EINTR)) break;  // read tells what it is
      // Reached on a timeout or an interrupted poll, so typed input goes before a stop signal.
      if (StopSignal() != 0) {
        Key stop;
        stop.kind = KeyKind::Interrupt;
        return stop;
      }
    }
    char buf[256];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Key end;
      end.kind = KeyKind::EndOfInput;
      return end;
    }
    pending.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace velum
