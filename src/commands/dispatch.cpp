#include "commands/dispatch.h"

#include <functional>

#include "base/text.h"
#include "base/visible.h"
#include "commands/get.h"
#include "commands/init.h"
#include "commands/list.h"
#include "commands/reapply.h"
#include "commands/restore.h"
#include "commands/status.h"
#include "commands/set.h"
#include "commands/show_options.h"
#include "commands/try.h"
#include "commands/update.h"
#include "commands/use.h"
#include "commands/version.h"
#include "console/printers.h"
#include "install/sweep.h"
#include "state/dirs.h"
#include "state/locks.h"

namespace velum {

namespace {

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

void printErrorReport(const Error& error) {
  WriteOut("\n");
  showError("Woops! An error occured:");
  WriteOut("\n");
  auto parts = Split(error.text(), ": ");
  for (size_t i = 0; i < parts.size(); ++i) {
    // Errors quote theme values, file names and programs' output.
    lic(kBullet, static_cast<int>(i), "%s", VisibleText(parts[i]));
  }
}

}  // namespace velum
