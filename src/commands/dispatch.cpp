#include "commands/dispatch.h"

#include <functional>
#include <limits>
#include <string>

#include "base/text.h"
#include "base/visible.h"
#include "commands/get.h"
#include "commands/init.h"
#include "commands/list.h"
#include "commands/reapply.h"
#include "commands/restore.h"
#include "commands/set.h"
#include "commands/show_options.h"
#include "commands/status.h"
#include "commands/try.h"
#include "commands/update.h"
#include "commands/use.h"
#include "commands/version.h"
#include "console/error_report.h"
#include "console/printers.h"
#include "install/sweep.h"
#include "platform/env.h"
#include "platform/tty.h"
#include "state/dirs.h"
#include "state/locks.h"

namespace velum {

namespace {

// The fewest columns a message is wrapped to, however deep its bullet.
constexpr size_t kNarrowestText = 30;

// Runs a command that reads the cache while holding the cache lock shared,
// so that clearing the cache waits for it.
Status withCache(const std::function<Status()>& command) {
  auto lock = LockCache(false);
  if (!lock.ok()) return lock.error();
  // Leftovers of killed runs: downloads and registry rewrites.
  SweepStale(CacheDir({".download"}), "");
  SweepStale(ConfigDir(), "currently.yaml.tmp");
  SweepStale(ConfigDir(), "options.yaml.tmp");
  return command();
}

}  // namespace

Status dispatchCommand(const Options& options) {
  d("dispatching %#v", options);
  if (options.Bool("use")) return withCache([&] { return RunCommandUse(options); });
  if (options.Bool("get")) return withCache([&] { return RunCommandGet(options); });
  if (options.Bool("reapply")) return withCache([&] { return RunCommandReapply(options); });
  if (options.Bool("update")) return withCache([&] { return RunCommandUpdate(options); });
  if (options.Bool("restore")) return RunCommandRestore(options);
  if (options.Bool("status")) return RunCommandStatus(options);
  if (options.Bool("try")) return withCache([&] { return RunCommandTry(options); });
  if (options.Bool("init")) return RunCommandInit(options);
  if (options.Bool("list")) return RunCommandList(options);
  // The theme options commands.
  if (options.Bool("options")) return RunCommandOptions(options);
  if (options.Bool("set")) return RunCommandSet(options);
  if (options.Bool("cache") && options.Bool("clear")) {
    auto lock = LockCache(true);
    if (!lock.ok()) return lock.error();
    return ClearWholeCache();
  }
  if (options.Bool("version")) {
    RunCommandVersion(options);
    return {};
  }
  return {};
}

void printErrorReport(const Error& error, size_t columns) {
  if (error.code() == kNothingDone) {
    lic(kBullet, 0, "[yellow]%s", VisibleText(error.text()));
    return;
  }
  WriteOut("\n");
  showError("Woops! An error occured:");
  WriteOut("\n");
  auto messages = ErrorChainMessages(error);
  for (size_t i = 0; i < messages.size(); ++i) {
    // The bullet, its indentation and a space come before the text; its
    // continuation lines start under the text's first letter.
    const std::string hang(2 * i + 2, ' ');
    size_t width = columns > hang.size() + kNarrowestText ? columns - hang.size() : kNarrowestText;
    // Errors quote theme values, file names and programs' output.
    auto lines = WrapMessage(VisibleText(messages[i]), width);
    lic(kBullet, static_cast<int>(i), "%s", lines[0]);
    for (size_t n = 1; n < lines.size(); ++n) {
      if (DebugEnabled()) {
        lic(kBullet, static_cast<int>(i), "%s", lines[n]);
      } else {
        WriteOut(TrimSpace(lines[n]).empty() ? "\n" : hang + lines[n] + "\n");
      }
    }
  }
}

namespace {

// The terminal's width; for output that goes elsewhere, COLUMNS when it
// holds a number, else no limit (a log keeps each message on its lines).
size_t reportColumns() {
  if (StdoutIsTerminal()) return static_cast<size_t>(TerminalColumns());
  const std::string columns = GetEnvText("COLUMNS");
  if (!columns.empty() && columns.size() < 6 &&
      columns.find_first_not_of("0123456789") == std::string::npos && std::stoul(columns) > 0) {
    return std::stoul(columns);
  }
  return std::numeric_limits<size_t>::max();
}

}  // namespace

void printErrorReport(const Error& error) {
  printErrorReport(error, reportColumns());
}

}  // namespace velum
