// Which scheduler runs per-user tasks on this system.
#pragma once

namespace velum {

enum class UserScheduler {
  SystemdOrCron,  // a systemd user timer, or a crontab line where systemd is absent
  TaskScheduler,  // Windows' Task Scheduler, through schtasks
  None,           // none that velum drives yet (macOS: a launchd agent by hand)
};

UserScheduler NativeUserScheduler();

}  // namespace velum
