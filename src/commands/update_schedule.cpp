#include "commands/update_schedule.h"

#include <optional>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/text.h"
#include "base/visible.h"
#include "commands/schedule_entries.h"
#include "console/printers.h"
#include "platform/env.h"
#include "platform/fs.h"
#include "platform/own_program.h"
#include "platform/process.h"
#include "platform/scheduler.h"
#include "platform/temp_dir.h"
#include "state/dirs.h"

namespace velum {

namespace {

const std::string kTimer = std::string(kScheduleName) + ".timer";
const std::string kService = std::string(kScheduleName) + ".service";

// Runs a scheduling program (reading `inputFile` when given); its output,
// or an error that names the command and carries what the program said.
Result<std::string> run(const std::string& program, const std::vector<std::string>& args,
                        ProcessResult* result = nullptr, const std::string& inputFile = "") {
  ProcessResult r = RunProcess({.program = program, .args = args, .inputFile = inputFile});
  if (result) *result = r;
  if (!r.ok()) {
    std::string said = TrimSpace(r.output);
    return Errorf("while running %s: %w%s", CommandLineText(program, args), r.error(),
                  said.empty() ? "" : ": " + VisibleText(said));
  }
  return r.output;
}

Result<ScheduledCommand> scheduledCommand(const Options& options) {
  auto self = OwnExecutablePath();
  if (!self.ok()) return Errorf("couldn't find velum's own program: %w", self.error());
  ScheduledCommand command{*self, {"update", "-a", "--log"}};
  if (std::string dir = options.Text("--profiles-dir"); !dir.empty()) {
    if (!IsAbsolutePath(dir)) {
      auto cwd = WorkingDir();
      if (!cwd.ok()) return cwd.error();
      dir = JoinPaths(*cwd, dir);
    }
    command.args.push_back("--profiles-dir=" + dir);
  }
  if (Status ok = CheckScheduledCommand(command); !ok.ok()) return ok.error();
  return command;
}

// --- systemd and cron ---

std::string unitDir() {
  std::string config = GetEnvText("XDG_CONFIG_HOME");
  if (!IsAbsolutePath(config)) config = JoinPaths(HomeDir(), ".config");
  return JoinPaths(config, "systemd", "user");
}

// Whether a systemd user manager answers; why not when it doesn't.
bool systemdAnswers(std::string& whyNot) {
  if (!FindProgram("systemctl")) {
    whyNot = "systemctl is not on PATH";
    return false;
  }
  auto r = run("systemctl", {"--user", "show-environment"});
  if (!r.ok()) {
    whyNot = r.error().text();
    return false;
  }
  return true;
}

// The user's crontab; empty when there is none yet.
Result<std::string> readCrontab() {
  ProcessResult r;
  auto out = run("crontab", {"-l"}, &r);
  if (out.ok()) return *out;
  if (r.started && r.exitStatus > 0 && r.output.find("no crontab") != std::string::npos) {
    return std::string();
  }
  return out.error();
}

Status writeCrontab(const std::string& text) {
  auto dir = MakeSystemTempDir("velum-crontab-");
  if (!dir.ok()) return dir.error();
  std::string file = JoinPaths(*dir, "crontab");
  Status done = AtomicWriteFile(file, text, 0600);
  if (done.ok()) {
    auto r = run("crontab", {"-"}, nullptr, file);
    if (!r.ok()) done = r.error();
  }
  (void)RemoveAll(*dir);
  return done;
}

// Takes velum's line out of the crontab (and puts `line` in when not
// empty); whether there was one.
Result<bool> changeCrontab(const std::string& line) {
  auto current = readCrontab();
  if (!current.ok()) return current.error();
  CrontabChange change = WithVelumCronLine(*current, line);
  if (!change.hadVelumLine && line.empty()) return false;
  if (Status s = writeCrontab(change.text); !s.ok()) return s.error();
  return change.hadVelumLine;
}

bool exists(const std::string& path) {
  auto kind = LstatPath(path);
  return kind.ok() && *kind != FileKind::Missing;
}

Status installTimer(ScheduleChoice choice, const ScheduledCommand& command) {
  const std::string dir = unitDir();
  const std::string service = JoinPaths(dir, kService), timer = JoinPaths(dir, kTimer);
  // What was there before, put back if the new units can't be enabled.
  std::optional<std::string> oldService, oldTimer;
  if (auto t = ReadFile(service); t.ok()) oldService = *t;
  if (auto t = ReadFile(timer); t.ok()) oldTimer = *t;
  auto putBack = [&] {
    for (auto [path, old] : {std::pair{service, oldService}, std::pair{timer, oldTimer}}) {
      if (old) {
        (void)AtomicWriteFile(path, *old, 0644);
      } else {
        (void)RemoveAll(path);
      }
    }
    (void)run("systemctl", {"--user", "daemon-reload"});
  };
  if (Status made = MakeDirs(dir, 0700); !made.ok()) return made;
  if (Status s = AtomicWriteFile(service, SystemdServiceUnit(command), 0644); !s.ok()) {
    putBack();
    return s;
  }
  if (Status s = AtomicWriteFile(timer, SystemdTimerUnit(choice), 0644); !s.ok()) {
    putBack();
    return s;
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--user", "daemon-reload"},
        std::vector<std::string>{"--user", "enable", "--now", kTimer}}) {
    if (auto r = run("systemctl", args); !r.ok()) {
      putBack();
      return r.error();
    }
  }
  lic(kCheck, 0, "Scheduled velum update -a to run %s: the systemd user timer %s",
      ScheduleWord(choice), kTimer);
  lic(kBullet, 1, "Its units: %s and %s", VisibleText(service), VisibleText(timer));
  return {};
}

Status installCronLine(ScheduleChoice choice, const ScheduledCommand& command,
                       const std::string& whyNotSystemd) {
  if (!FindProgram("crontab")) {
    return Errorf("neither a systemd user manager (%s) nor crontab is available", whyNotSystemd);
  }
  auto changed = changeCrontab(CronLine(choice, command));
  if (!changed.ok()) return changed.error();
  lic(kCheck, 0, "Scheduled velum update -a to run %s: a line in your crontab",
      ScheduleWord(choice));
  lic(kBullet, 1, "(systemd's user manager is not available: %s)", VisibleText(whyNotSystemd));
  return {};
}

Status removeTimerAndCronLine() {
  bool removedAny = false;
  const std::string dir = unitDir();
  const std::string service = JoinPaths(dir, kService), timer = JoinPaths(dir, kTimer);
  if (exists(service) || exists(timer)) {
    std::string whyNot;
    const bool systemd = systemdAnswers(whyNot);
    if (systemd) {
      if (auto r = run("systemctl", {"--user", "disable", "--now", kTimer}); !r.ok()) {
        return r.error();
      }
    }
    for (const auto& path : {timer, service}) {
      if (Status s = RemoveAll(path); !s.ok()) return s;
    }
    if (systemd) {
      if (auto r = run("systemctl", {"--user", "daemon-reload"}); !r.ok()) return r.error();
    }
    lic(kCheck, 0, "Removed the update schedule: the systemd user timer %s", kTimer);
    lic(kBullet, 1, "Its units are gone: %s and %s", VisibleText(service), VisibleText(timer));
    removedAny = true;
  }
  if (FindProgram("crontab")) {
    auto had = changeCrontab("");
    if (!had.ok()) return had.error();
    if (*had) {
      lic(kCheck, 0, "Removed the update schedule: velum's line in your crontab");
      removedAny = true;
    }
  }
  if (!removedAny) lic(kBullet, 0, "No update schedule was installed: nothing to remove.");
  return {};
}

// --- Task Scheduler ---

Status installTask(ScheduleChoice choice, const ScheduledCommand& command) {
  if (auto r = run("schtasks", SchtasksCreateArgs(choice, command)); !r.ok()) return r.error();
  lic(kCheck, 0, "Scheduled velum update -a to run %s: the task %s in Task Scheduler",
      ScheduleWord(choice), std::string(kScheduleName));
  return {};
}

Status removeTask() {
  if (!run("schtasks", SchtasksQueryArgs()).ok()) {
    lic(kBullet, 0, "No update schedule was installed: nothing to remove.");
    return {};
  }
  if (auto r = run("schtasks", SchtasksDeleteArgs()); !r.ok()) return r.error();
  lic(kCheck, 0, "Removed the update schedule: the task %s in Task Scheduler",
      std::string(kScheduleName));
  return {};
}

}  // namespace

std::string UpdateLogPath() {
  return ConfigDir({"update.log"});
}

Status RunUpdateSchedule(const Options& options) {
  auto choice = ParseScheduleChoice(options.Text("--schedule"));
  if (!choice.ok()) return choice.error();
  const UserScheduler scheduler = NativeUserScheduler();
  if (scheduler == UserScheduler::None) {
    return Error(
        "velum can't schedule updates on this system yet: docs/PORTING.md describes the launchd "
        "agent that runs velum update -a, to set up by hand");
  }
  if (*choice == ScheduleChoice::Off) {
    Status removed =
        scheduler == UserScheduler::TaskScheduler ? removeTask() : removeTimerAndCronLine();
    if (!removed.ok()) return Errorf("couldn't remove the update schedule: %w", removed.error());
    return {};
  }
  auto command = scheduledCommand(options);
  if (!command.ok()) return Errorf("couldn't install the update schedule: %w", command.error());
  Status installed;
  if (scheduler == UserScheduler::TaskScheduler) {
    installed = installTask(*choice, *command);
  } else if (std::string whyNot; systemdAnswers(whyNot)) {
    installed = installTimer(*choice, *command);
    // A line left by an earlier schedule in the crontab would run twice.
    if (installed.ok() && FindProgram("crontab")) {
      auto had = changeCrontab("");
      if (!had.ok()) {
        warn("couldn't take velum's earlier line out of your crontab: %s",
             VisibleText(had.error().text()));
      } else if (*had) {
        lic(kBullet, 1, "The earlier line in your crontab is gone");
      }
    }
  } else {
    installed = installCronLine(*choice, *command, whyNot);
  }
  if (!installed.ok()) return Errorf("couldn't install the update schedule: %w", installed.error());
  lic(kBullet, 1, "Each run appends its output to %s", VisibleText(UpdateLogPath()));
  return {};
}

}  // namespace velum
