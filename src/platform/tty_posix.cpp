/*
 * Answers questions about the terminal through isatty and the window size ioctl, with fixed sizes
 * to fall back on.
 */
#include "platform/tty.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace velum {

bool StdoutIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

bool StdoutIsPlainConsole() {
  return false;
}

int TerminalColumns() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

int TerminalRows() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) return size.ws_row;
  // Standard input may still be the terminal when output is redirected.
  if (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) return size.ws_row;
  return 24;
}

}  // namespace velum
