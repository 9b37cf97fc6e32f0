/*
 * Asks the system about standard output: whether it is a terminal, and its width in columns.
 */
#include "platform/tty.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace velum {

bool StdoutIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

int TerminalColumns() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace velum
