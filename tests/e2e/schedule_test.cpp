// velum update --schedule against stand-in systemctl and crontab programs
// that note what they are asked: a systemd user timer is written, enabled,
// replaced and removed; without a systemd user manager a crontab line takes
// its place, the user's other lines kept and velum's never doubled; a
// failing scheduler is an error and leaves nothing claimed. --log appends a
// run's output to update.log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;
using ::testing::HasSubstr;
using ::testing::Not;

// Notes its arguments; fails (with a message) for arguments that hold
// $SYSTEMCTL_FAIL.
constexpr const char* kSystemctl =
    "#!/bin/sh\n"
    "printf 'systemctl %s\\n' \"$*\" >> \"$RECORD\"\n"
    "case \"$*\" in *\"$SYSTEMCTL_FAIL\"*)\n"
    "  if [ -n \"$SYSTEMCTL_FAIL\" ]; then\n"
    "    echo 'Failed to enable unit: Unit velum-update.timer is masked.' >&2; exit 1\n"
    "  fi;;\n"
    "esac\n";

// Notes its arguments and, for "-", the crontab it reads from standard
// input, which it keeps as $CRONTAB; -l prints $CRONTAB.
constexpr const char* kCrontab =
    "#!/bin/sh\n"
    "printf 'crontab %s\\n' \"$*\" >> \"$RECORD\"\n"
    "if [ \"$1\" = -l ]; then\n"
    "  [ -f \"$CRONTAB\" ] || { echo \"no crontab for $USER\" >&2; exit 1; }\n"
    "  /bin/cat \"$CRONTAB\"; exit 0\n"
    "fi\n"
    "[ \"$*\" = - ] || { echo 'crontab: unexpected arguments' >&2; exit 2; }\n"
    "/bin/cat > \"$RECORD.in\"\n"
    "/bin/cat \"$RECORD.in\" >> \"$RECORD\"\n"
    "if [ -n \"$CRONTAB_FAIL\" ]; then echo \"crontab: $CRONTAB_FAIL\" >&2; exit 1; fi\n"
    "/bin/cat \"$RECORD.in\" > \"$CRONTAB\"\n";

constexpr const char* kTheirCrontab =
    "MAILTO=me@example.com\n# nightly backup\n0 1 * * * backup --all\n";

class ScheduleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CanRunPrograms()) GTEST_SKIP() << "skipped: needs to run the velum binary";
    self = std::filesystem::canonical(VelumBinary()).string();
    units = home / "xdg/systemd/user";
  }

  // Puts a stand-in into the bin folder.
  void standIn(const std::string& name, const std::string& script) {
    WriteTextFile(bin / name, script);
    chmod((bin / name).c_str(), 0755);
  }

  RunResult velum(const std::vector<std::string>& args,
                  std::map<std::string, std::string> env = {}) {
    env.insert({{"PATH", bin.path()},
                {"RECORD", home / "record"},
                {"CRONTAB", home / "crontab"},
                {"XDG_CONFIG_HOME", home / "xdg"}});
    auto r = RunVelum(args, {.home = home.path(), .env = env});
    r.out = StripAnsi(r.out);
    return r;
  }

  // What the stand-ins were asked since the last call.
  std::string asked() {
    std::string path = home / "record";
    std::string text = PathExists(path) ? ReadTextFile(path) : "";
    std::filesystem::remove(path);
    return text;
  }

  TempDir home, bin;
  std::string self, units;
};

TEST_F(ScheduleTest, SystemdTimerDailyThenWeeklyThenOff) {
  standIn("systemctl", kSystemctl);
  const std::string enable =
      "systemctl --user show-environment\n"
      "systemctl --user daemon-reload\n"
      "systemctl --user enable --now velum-update.timer\n";
  for (std::string when : {"daily", "weekly"}) {
    auto r = velum({"update", "--schedule", when});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(asked(), enable);
    EXPECT_THAT(r.out, HasSubstr("Scheduled velum update -a to run " + when +
                                 ": the systemd user timer velum-update.timer"));
    EXPECT_THAT(r.out,
                HasSubstr(units + "/velum-update.service and " + units + "/velum-update.timer"));
    EXPECT_THAT(r.out, HasSubstr("appends its output to " + home / ".config/velum/update.log"));
    EXPECT_THAT(ReadTextFile(units + "/velum-update.service"),
                HasSubstr("\nExecStart=\"" + self + "\" \"update\" \"-a\" \"--log\"\n"));
    EXPECT_THAT(ReadTextFile(units + "/velum-update.timer"),
                HasSubstr("\nOnCalendar=" + when + "\n"));
  }

  auto off = velum({"update", "--schedule=off"});
  ASSERT_EQ(off.status, 0) << off.out;
  EXPECT_EQ(asked(),
            "systemctl --user show-environment\n"
            "systemctl --user disable --now velum-update.timer\n"
            "systemctl --user daemon-reload\n");
  EXPECT_THAT(off.out, HasSubstr("Removed the update schedule: the systemd user timer"));
  EXPECT_FALSE(PathExists(units + "/velum-update.service"));
  EXPECT_FALSE(PathExists(units + "/velum-update.timer"));

  auto again = velum({"update", "--schedule", "off"});
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_THAT(again.out, HasSubstr("No update schedule was installed: nothing to remove."));
  EXPECT_EQ(asked(), "");
}

// The profiles folder given goes into the scheduled command, made absolute.
TEST_F(ScheduleTest, ProfilesFolderGoesAlong) {
  standIn("systemctl", kSystemctl);
  auto r = velum({"update", "--schedule", "daily", "--profiles-dir", home / "my profiles"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(ReadTextFile(units + "/velum-update.service"),
              HasSubstr("\"--log\" \"--profiles-dir=" + home / "my profiles" + "\"\n"));
}

// Without systemctl, or with one that finds no user manager, a crontab line.
TEST_F(ScheduleTest, CronWhereSystemdIsAbsent) {
  standIn("crontab", kCrontab);
  for (bool withSystemctl : {false, true}) {
    SCOPED_TRACE(withSystemctl ? "systemctl without a user manager" : "no systemctl");
    std::map<std::string, std::string> env;
    if (withSystemctl) {
      standIn("systemctl", kSystemctl);
      env["SYSTEMCTL_FAIL"] = "show-environment";
    }
    WriteTextFile(home / "crontab", kTheirCrontab);
    const std::string line = "'" + self + "' 'update' '-a' '--log' # velum-update\n";

    auto daily = velum({"update", "--schedule", "daily"}, env);
    ASSERT_EQ(daily.status, 0) << daily.out;
    EXPECT_THAT(daily.out,
                HasSubstr("Scheduled velum update -a to run daily: a line in your crontab"));
    EXPECT_THAT(daily.out, HasSubstr(home / ".config/velum/update.log"));
    EXPECT_EQ(ReadTextFile(home / "crontab"), kTheirCrontab + ("15 12 * * * " + line));
    std::string record = asked();
    EXPECT_EQ(record, std::string(withSystemctl ? "systemctl --user show-environment\n" : "") +
                          "crontab -l\ncrontab -\n" + kTheirCrontab + "15 12 * * * " + line);

    auto weekly = velum({"update", "--schedule", "weekly"}, env);
    ASSERT_EQ(weekly.status, 0) << weekly.out;
    EXPECT_EQ(ReadTextFile(home / "crontab"), kTheirCrontab + ("15 12 * * 1 " + line));

    auto off = velum({"update", "--schedule", "off"}, env);
    ASSERT_EQ(off.status, 0) << off.out;
    EXPECT_THAT(off.out, HasSubstr("Removed the update schedule: velum's line in your crontab"));
    EXPECT_EQ(ReadTextFile(home / "crontab"), kTheirCrontab);
    asked();

    auto none = velum({"update", "--schedule", "off"}, env);
    EXPECT_EQ(none.status, 0) << none.out;
    EXPECT_THAT(none.out, HasSubstr("No update schedule was installed"));
    EXPECT_EQ(asked(), "crontab -l\n");
  }
}

// A user with no crontab yet gets one holding velum's line alone.
TEST_F(ScheduleTest, CronWithoutACrontabYet) {
  standIn("crontab", kCrontab);
  auto r = velum({"update", "--schedule", "weekly"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(home / "crontab"),
            "15 12 * * 1 '" + self + "' 'update' '-a' '--log' # velum-update\n");
}

// A scheduler that fails: exit 1, its command and message in the report,
// no claim of a schedule, and nothing of the new one left in place.
TEST_F(ScheduleTest, FailingSchedulerIsAnError) {
  {
    standIn("systemctl", kSystemctl);
    auto r = velum({"update", "--schedule", "daily"}, {{"SYSTEMCTL_FAIL", "enable"}});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_THAT(r.out, HasSubstr("couldn't install the update schedule"));
    EXPECT_THAT(r.out, HasSubstr("systemctl --user enable --now velum-update.timer"));
    EXPECT_THAT(r.out, HasSubstr("Unit velum-update.timer is masked."));
    EXPECT_THAT(r.out, Not(HasSubstr("Scheduled")));
    EXPECT_FALSE(PathExists(units + "/velum-update.service"));
    EXPECT_FALSE(PathExists(units + "/velum-update.timer"));
    std::filesystem::remove(bin / "systemctl");
  }
  {
    standIn("crontab", kCrontab);
    WriteTextFile(home / "crontab", kTheirCrontab);
    auto r = velum({"update", "--schedule", "daily"}, {{"CRONTAB_FAIL", "Permission denied"}});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_THAT(r.out, HasSubstr("while running crontab -: exit status 1"));
    EXPECT_THAT(r.out, HasSubstr("crontab: Permission denied"));
    EXPECT_THAT(r.out, Not(HasSubstr("Scheduled")));
    EXPECT_EQ(ReadTextFile(home / "crontab"), kTheirCrontab);
    std::filesystem::remove(bin / "crontab");
  }
  // Neither systemd nor cron.
  auto r = velum({"update", "--schedule", "daily"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_THAT(r.out, HasSubstr("nor crontab is available"));
}

TEST_F(ScheduleTest, BadValueIsAUsageError) {
  auto r = velum({"update", "--schedule", "hourly"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("--schedule takes daily, weekly or off, not \"hourly\""));
  EXPECT_EQ(asked(), "");
}

// A run with --log writes nothing to its standard output: each run appends
// its output to update.log under a line with its time, and its exit status.
TEST_F(ScheduleTest, LogAppendsEachRun) {
  for (int i = 0; i < 2; ++i) {
    auto r = velum({"update", "-a", "--log"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
  }
  std::string log = ReadTextFile(home / ".config/velum/update.log");
  EXPECT_THAT(log, ::testing::MatchesRegex("(\n=== 20[0-9-]+T[0-9:]+Z: velum update -a --log\n"
                                           "• Nothing to update: [^\n]*\n=== exit status 0\n){2}"));
  struct stat st {};
  ASSERT_EQ(stat((home / ".config/velum/update.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace velum
