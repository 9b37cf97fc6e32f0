#include "install/hooks.h"

#include <gtest/gtest.h>

#include "base/format.h"
#include "platform/process.h"
#include "support/pty.h"
#include "support/testing.h"

namespace velum {
namespace {

using testing::PathExists;
using testing::PtyRun;
using testing::RunInPty;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteTextFile;

constexpr const char* kPrefs =
    "user_pref(\"browser.startup.homepage_override.mstone\", \"91.0\");\n";

FirefoxProfile profileAt(const std::string& path) {
  FirefoxProfile p;
  p.Path = path;
  return p;
}

// The hook's outcome as one text: "ok:" and the output, or "error:" and the
// error's text.
std::string outcome(const Result<std::string>& r) {
  return r.ok() ? "ok:" + *r : "error:" + r.error().text();
}

// Runs the hook on a terminal, answering the consent question with `answer`.
PtyRun runAnswering(const std::string& answer, const std::function<Result<std::string>()>& hook) {
  return RunInPty([&hook] { return outcome(hook()); }, {{"(y/N)", answer}});
}

class HooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    profilePath_ = dir_ / "p/abcd1234.default";
    WriteTextFile(profilePath_ + "/prefs.js", kPrefs);
    manifest_ = DefaultManifest();
  }
  Result<std::string> run(const std::string& templ) {
    return runHook(manifest_, templ, profileAt(profilePath_));
  }

  TempDir dir_;
  std::string profilePath_;
  Manifest manifest_;
};

TEST_F(HooksTest, RendersAndRunsAfterConsent) {
  struct Case {
    std::string templ;
    std::string want;
  } cases[] = {
      {"echo {{profile_path}} {{firefox_version}}", profilePath_ + " 91.0\n"},
      {"echo [{{variant}}]", "[]\n"},   // not offered to hooks
      {"printf 'a\\n\\nb'", "a\n\nb"},  // output as written, not trimmed
      {"echo out; echo err >&2", "out\nerr\n"},
      // The values as environment variables, for quoting them safely.
      {"echo \"$VELUM_PROFILE_PATH\" \"$VELUM_FIREFOX_VERSION\"", profilePath_ + " 91.0\n"},
  };
  for (const auto& c : cases) {
    PtyRun r = runAnswering("y\r", [&] { return run(c.templ); });
    ASSERT_FALSE(r.stalled) << r.screen;
    EXPECT_EQ(r.result, "ok:" + c.want) << c.templ;
  }
}

TEST_F(HooksTest, TheQuestionShowsTheRenderedCommand) {
  PtyRun r = runAnswering("y\r", [&] { return run("true {{firefox_version}}"); });
  EXPECT_NE(r.screen.find("Run this command? true 91.0"), std::string::npos) << r.screen;
}

// Line feeds can't push the command's first line off the screen: every line
// is numbered, empty runs are one line, and the question says how many.
TEST_F(HooksTest, NewlinesCannotHideTheCommand) {
  std::string marker = dir_ / "ran";
  std::string command = "touch " + marker + std::string(60, '\n') + "echo hello";
  PtyRun r = RunInPty([&] { return outcome(run(command)); }, {{"(y/N)", "\r"}});
  ASSERT_FALSE(r.stalled) << r.screen;
  EXPECT_EQ(r.result, "ok:");
  EXPECT_NE(r.screen.find("It has 61 lines:"), std::string::npos) << r.screen;
  EXPECT_NE(r.screen.find("Run all 61 lines shown above?"), std::string::npos) << r.screen;
  EXPECT_NE(r.screen.find("  1 │ touch " + marker), std::string::npos) << r.screen;
  EXPECT_NE(r.screen.find("(59 empty lines: 2 to 60)"), std::string::npos) << r.screen;
  EXPECT_NE(r.screen.find(" 61 │ echo hello"), std::string::npos) << r.screen;
  EXPECT_FALSE(PathExists(marker));

  // More lines than the terminal has rows: what is not shown is said.
  std::string longer;
  for (int i = 0; i < 40; ++i) longer += "echo " + std::to_string(i) + "\n";
  r = RunInPty([&] { return outcome(run(longer + "touch " + marker)); }, {{"(y/N)", "y\r"}});
  ASSERT_FALSE(r.stalled) << r.screen;
  EXPECT_NE(r.screen.find("(20 more lines not shown)"), std::string::npos) << r.screen;
  EXPECT_NE(r.screen.find("Run all of it, even what is not shown?"), std::string::npos) << r.screen;
  EXPECT_TRUE(PathExists(marker));
}

// A profile folder whose path holds spaces, quotes, "&" and "$" reaches the
// command as one word, wherever the tag stands; triple braces insert it as
// it is.
TEST_F(HooksTest, ValuesAreQuotedForTheShellInDoubleBracesOnly) {
  profilePath_ = dir_ / "it's a p&q \"$HOME\".default";
  WriteTextFile(profilePath_ + "/prefs.js", kPrefs);
  PtyRun r = runAnswering("y\r", [&] {
    return run(
        "printf '[%s]\\n' {{profile_path}} \"{{profile_path}}\" '{{profile_path}}' "
        "$'{{profile_path}}' \"$(printf %s {{profile_path}})\"");
  });
  std::string line = "[" + profilePath_ + "]\n";
  EXPECT_EQ(r.result, "ok:" + line + line + line + line + line);

  profilePath_ = dir_ / "p&q.default";
  WriteTextFile(profilePath_ + "/prefs.js", kPrefs);
  r = runAnswering("y\r", [&] { return run("echo '{{{profile_path}}}'"); });
  EXPECT_EQ(r.result, "ok:" + profilePath_ + "\n");
}

TEST_F(HooksTest, DecliningRunsNothing) {
  std::string marker = dir_ / "ran";
  for (const char* answer : {"n\r", "\r", "\x03"}) {
    PtyRun r = runAnswering(answer, [&] { return run("touch " + marker); });
    EXPECT_EQ(r.result, "ok:") << answer;
  }
  EXPECT_FALSE(PathExists(marker));
}

TEST_F(HooksTest, WithoutATerminalTheAnswerIsNo) {
  std::string marker = dir_ / "ran";
  Result<std::string> r = std::string();
  {
    testing::NoTerminalInput noTerminal;
    r = run("touch " + marker);
  }
  EXPECT_EQ(outcome(r), "ok:");
  EXPECT_FALSE(PathExists(marker));
}

TEST_F(HooksTest, AFailingCommandReportsCommandLineOutputAndStatus) {
  std::string cmd = "echo out; echo err >&2; exit 3";
  PtyRun r = runAnswering("y\r", [&] { return run(cmd); });
  std::string bash = FindProgram("bash").value_or("bash");
  EXPECT_EQ(r.result, "error:while running " + QuoteText(bash + " -c " + cmd) +
                          ": out\nerr\n: exit status 3");
}

TEST_F(HooksTest, WithoutBashTheCommandLineBeginsWithItsName) {
  PtyRun r = runAnswering("y\r", [&] {
    ScopedEnv path("PATH", dir_ / "empty");
    return run("echo hi");
  });
  EXPECT_EQ(r.result.rfind("error:while running \"bash -c echo hi\": : ", 0), 0u) << r.result;
}

TEST_F(HooksTest, AnUnreadableVersionStopsBeforeAnything) {
  std::string noPrefs = dir_ / "p/empty.default";
  std::string marker = dir_ / "ran";
  PtyRun r = RunInPty(
      [&] { return outcome(runHook(manifest_, "touch " + marker, profileAt(noPrefs))); }, {});
  std::string prefs = noPrefs + "/prefs.js";
  EXPECT_EQ(r.result,
            "error:while getting firefox version for current profile: while reading "
            "file: open " +
                prefs + ": no such file or directory");
  EXPECT_EQ(r.screen.find("Run this command?"), std::string::npos);
  EXPECT_FALSE(PathExists(marker));
}

TEST_F(HooksTest, PreAndPostRunTheirOwnCommands) {
  manifest_.Run.Before = "echo before";
  manifest_.Run.After = "echo after";
  PtyRun pre =
      runAnswering("y\r", [&] { return RunPreInstallHook(manifest_, profileAt(profilePath_)); });
  PtyRun post =
      runAnswering("y\r", [&] { return RunPostInstallHook(manifest_, profileAt(profilePath_)); });
  EXPECT_EQ(pre.result, "ok:before\n");
  EXPECT_EQ(post.result, "ok:after\n");
}

}  // namespace
}  // namespace velum
