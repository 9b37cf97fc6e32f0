#include "commands/dispatch.h"

#include "base/text.h"
#include "base/visible.h"
#include "commands/get.h"
#include "commands/init.h"
#include "commands/reapply.h"
#include "commands/use.h"
#include "commands/version.h"
#include "console/printers.h"
#include "state/dirs.h"

namespace velum {

Status dispatchCommand(const Options& options) {
  d("dispatching %#v", options);
  if (options.Bool("use")) return RunCommandUse(options);
  if (options.Bool("get")) return RunCommandGet(options);
  if (options.Bool("reapply")) return RunCommandReapply(options);
  if (options.Bool("init")) return RunCommandInit(options);
  if (options.Bool("cache") && options.Bool("clear")) return ClearWholeCache();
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
