#pragma once

#include "base/error.h"
#include "cli/options.h"

namespace velum {

// `velum update --schedule daily|weekly|off`: installs, replaces or removes
// the per-user schedule that runs `velum update -a --log` without a
// terminal: a systemd user timer (a crontab line where systemd's user
// manager is absent) or a Task Scheduler task on Windows.
Status RunUpdateSchedule(const Options& options);

// The file a scheduled run appends its output to.
std::string UpdateLogPath();

}  // namespace velum
