#include "console/progress_line.h"

#include <chrono>
#include <cstdio>

#include "base/visible.h"
#include "console/colour.h"
#include "console/printers.h"
#include "platform/tty.h"

namespace velum {

namespace {

using Clock = std::chrono::steady_clock;

bool drawn = false;
Clock::time_point lastDraw;

void put(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

std::string ProgressLineText(std::string_view text, int level, int columns) {
  std::string line(static_cast<size_t>(level < 0 ? 0 : level) * 2, ' ');
  int room = columns - 1 - static_cast<int>(line.size());
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts && ++count > room) break;
    line += text[i];
  }
  return line;
}

void ShowProgress(std::string_view text, bool now) {
  if (!ProgressWanted()) return;
  auto at = Clock::now();
  if (drawn && !now && at - lastDraw < std::chrono::milliseconds(100)) return;
  lastDraw = at;
  // The text may hold what a server said: never raw control characters.
  std::string line = ProgressLineText(VisibleText(text), LastStepLevel() + 1, TerminalColumns());
  put(ColourOn() ? "\r\x1b[K\x1b[2m" + line + "\x1b[0m" : "\r\x1b[K" + line);
  drawn = true;
}

void EraseProgress() {
  if (!drawn) return;
  drawn = false;
  put("\r\x1b[K");
}

}  // namespace velum
