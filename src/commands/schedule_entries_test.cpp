#include "commands/schedule_entries.h"

#include <gtest/gtest.h>

#include "platform/command_line.h"

namespace velum {
namespace {

const ScheduledCommand kPosix{"/home/me/My Apps/velum's 100%/velum",
                              {"update", "-a", "--log", "--profiles-dir=/x/$HOME"}};
const ScheduledCommand kWindows{R"(C:\Users\Ann Lee\AppData\Local\velum\velum.exe)",
                                {"update", "-a", "--log"}};

TEST(ScheduleEntries, Choices) {
  EXPECT_EQ(*ParseScheduleChoice("daily"), ScheduleChoice::Daily);
  EXPECT_EQ(*ParseScheduleChoice("weekly"), ScheduleChoice::Weekly);
  EXPECT_EQ(*ParseScheduleChoice("off"), ScheduleChoice::Off);
  for (const char* bad : {"hourly", "", "Daily", "daily "}) {
    auto r = ParseScheduleChoice(bad);
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_NE(r.error().text().find("daily, weekly or off"), std::string::npos);
  }
}

TEST(ScheduleEntries, CommandsNoSchedulerCanCarry) {
  EXPECT_TRUE(CheckScheduledCommand(kPosix).ok());
  EXPECT_TRUE(CheckScheduledCommand(kWindows).ok());
  EXPECT_FALSE(CheckScheduledCommand({"velum", {"update"}}).ok());
  EXPECT_FALSE(CheckScheduledCommand({"/a\nb/velum", {"update"}}).ok());
  EXPECT_FALSE(CheckScheduledCommand({"/bin/velum", {"--profiles-dir=/a\rb"}}).ok());
}

TEST(ScheduleEntries, SystemdUnits) {
  EXPECT_EQ(SystemdServiceUnit(kPosix),
            "[Unit]\n"
            "Description=Update the Firefox themes installed by velum\n"
            "\n"
            "[Service]\n"
            "Type=oneshot\n"
            "ExecStart=\"/home/me/My Apps/velum's 100%%/velum\" \"update\" \"-a\" \"--log\" "
            "\"--profiles-dir=/x/$$HOME\"\n");
  EXPECT_EQ(SystemdQuote(R"(a"b\c)"), R"("a\"b\\c")");
  for (auto [choice, word] :
       {std::pair{ScheduleChoice::Daily, "daily"}, std::pair{ScheduleChoice::Weekly, "weekly"}}) {
    std::string timer = SystemdTimerUnit(choice);
    EXPECT_NE(timer.find(std::string("\nOnCalendar=") + word + "\n"), std::string::npos);
    EXPECT_NE(timer.find("\nPersistent=true\n"), std::string::npos);
    EXPECT_NE(timer.find("[Install]\nWantedBy=timers.target\n"), std::string::npos);
  }
}

TEST(ScheduleEntries, CronLineQuotesForShellAndCron) {
  EXPECT_EQ(CronLine(ScheduleChoice::Daily, kPosix),
            "15 12 * * * '/home/me/My Apps/velum'\\''s 100\\%/velum' 'update' '-a' '--log' "
            "'--profiles-dir=/x/$HOME' # velum-update");
  EXPECT_EQ(CronLine(ScheduleChoice::Weekly, {"/bin/velum", {"update"}}),
            "15 12 * * 1 '/bin/velum' 'update' # velum-update");
  EXPECT_TRUE(IsVelumCronLine(CronLine(ScheduleChoice::Weekly, kPosix)));
  EXPECT_FALSE(IsVelumCronLine("# velum-update"));
  EXPECT_FALSE(IsVelumCronLine("0 1 * * * backup # velum-update-old"));
}

TEST(ScheduleEntries, CrontabKeepsOtherLinesAndHoldsOneVelumLine) {
  const std::string mine = "MAILTO=me\n# nightly\n0 1 * * * backup --all\n\n@reboot x\n";
  const std::string line = CronLine(ScheduleChoice::Daily, kPosix);
  struct Case {
    std::string crontab, line, want;
    bool had;
  } cases[] = {
      {"", line, line + "\n", false},
      {mine, line, mine + line + "\n", false},
      {"0 1 * * * backup", line, "0 1 * * * backup\n" + line + "\n", false},
      {mine + "15 12 * * 1 '/old/velum' 'update' # velum-update\n", line, mine + line + "\n", true},
      {"15 12 * * 1 '/old/velum' # velum-update\n" + mine, line, mine + line + "\n", true},
      {mine + line + "\n", "", mine, true},
      {mine, "", mine, false},
  };
  for (const auto& c : cases) {
    CrontabChange change = WithVelumCronLine(c.crontab, c.line);
    EXPECT_EQ(change.text, c.want) << c.crontab;
    EXPECT_EQ(change.hadVelumLine, c.had) << c.crontab;
  }
}

TEST(ScheduleEntries, SchtasksArgumentsCarryPathsWithSpaces) {
  auto args = SchtasksCreateArgs(ScheduleChoice::Weekly, kWindows);
  ASSERT_EQ(args.size(), 8u);
  EXPECT_EQ(
      std::vector<std::string>(args.begin(), args.end() - 1),
      (std::vector<std::string>{"/Create", "/F", "/SC", "WEEKLY", "/TN", "velum-update", "/TR"}));
  EXPECT_EQ(args.back(), R"("C:\Users\Ann Lee\AppData\Local\velum\velum.exe" update -a --log)");
  // The task's command line splits back into the program and its arguments.
  auto words = SplitCommandLine(args.back());
  EXPECT_EQ(words, (std::vector<std::string>{kWindows.program, "update", "-a", "--log"}));
  // And schtasks receives /TR's value as one argument.
  std::string line = JoinCommandLine("schtasks", args);
  EXPECT_EQ(SplitCommandLine(line).back(), args.back());
  EXPECT_EQ(SchtasksCreateArgs(ScheduleChoice::Daily, kWindows)[3], "DAILY");
  EXPECT_EQ(SchtasksDeleteArgs(),
            (std::vector<std::string>{"/Delete", "/F", "/TN", "velum-update"}));
}

}  // namespace
}  // namespace velum
