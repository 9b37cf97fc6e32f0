// What a scheduled `velum update -a` is made of on each kind of scheduler:
// the systemd user units, the crontab line and the schtasks arguments. Pure
// text, the same on every system, so each form is tested everywhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace velum {

enum class ScheduleChoice { Daily, Weekly, Off };

// "daily", "weekly" or "off"; anything else is an error naming the three.
Result<ScheduleChoice> ParseScheduleChoice(std::string_view text);
// "daily" or "weekly" ("off" for Off).
std::string ScheduleWord(ScheduleChoice choice);

// The program a schedule starts and its arguments.
struct ScheduledCommand {
  std::string program;  // an absolute path
  std::vector<std::string> args;
};

// Fails for a program or argument that no scheduler can carry (a line break
// or another control character, or a relative program path).
Status CheckScheduledCommand(const ScheduledCommand& command);

// The name of the systemd units and of the Windows task.
inline constexpr std::string_view kScheduleName = "velum-update";

// One argument of a systemd Exec line: in double quotes, with backslashes
// and quotes escaped and "%" and "$" doubled (systemd's specifiers and
// variables), so that it reaches the program unchanged.
std::string SystemdQuote(std::string_view arg);
// velum-update.service: a one-shot service that runs the command.
std::string SystemdServiceUnit(const ScheduledCommand& command);
// velum-update.timer: starts the service daily or weekly, catching up on a
// run missed while the computer was off.
std::string SystemdTimerUnit(ScheduleChoice choice);

// The comment that ends velum's crontab line, by which it is found again.
inline constexpr std::string_view kCronMarker = "# velum-update";
// One word for sh: in single quotes (a quote inside as '\''), with "%"
// escaped, which cron would otherwise turn into a line break.
std::string CronQuote(std::string_view arg);
// velum's crontab line (without its line break).
std::string CronLine(ScheduleChoice choice, const ScheduledCommand& command);
// Whether a crontab line is velum's.
bool IsVelumCronLine(std::string_view line);

struct CrontabChange {
  std::string text;  // the new crontab, ending with a line break when not empty
  bool hadVelumLine = false;
};
// The crontab with every velum line taken out and `line` (when not empty)
// added at the end; every other line stays as it was, in its place.
CrontabChange WithVelumCronLine(std::string_view crontab, std::string_view line);

// schtasks arguments: create (or replace) the task, delete it, ask for it.
std::vector<std::string> SchtasksCreateArgs(ScheduleChoice choice, const ScheduledCommand& command);
std::vector<std::string> SchtasksDeleteArgs();
std::vector<std::string> SchtasksQueryArgs();

}  // namespace velum
