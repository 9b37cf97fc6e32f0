// Theme options end to end, with the gallery's copies of Lepton and FF-ULTIMA
// (test data beside the repository, skipped when absent): the options a
// profile's installed stylesheets test are listed with their kinds, values and
// descriptions; `set` writes them into user.js (and prefs.js while Firefox is
// closed), `reapply` keeps them, `restore` takes them back, and a bad name or
// value changes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/env.h"
#include "support/git_server.h"
#include "support/testing.h"
#include "support/velum_terminal.h"
#include "support/zip_builder.h"

namespace velum {
namespace {

using namespace velum::testing;
namespace fs = std::filesystem;

const char kGitHub[] = "https://github.com/";

std::string galleryDir() {
  return SourceDir() + "/../shared/gallery";
}

// Lines of a text that hold the needle.
size_t linesWith(const std::string& text, const std::string& needle) {
  size_t count = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    if (text.substr(pos, eol - pos).find(needle) != std::string::npos) ++count;
    pos = eol + 1;
  }
  return count;
}

class ThemeOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PathExists(galleryDir())) GTEST_SKIP() << "no theme gallery beside the repository";
    ASSERT_TRUE(git.running());
  }

  // Serves the gallery's bundle of github.com/OWNER/REPO on the local daemon.
  void serve(const std::string& repo) {
    std::string bundle = repo;
    std::replace(bundle.begin(), bundle.end(), '/', '+');
    bundle = galleryDir() + "/" + bundle + ".bundle";
    if (!PathExists(bundle)) GTEST_SKIP() << "no bundle for " << repo;
    auto r = RunShell("git clone -q --bare '" + bundle + "' '" + git.root() + "/" + repo + "'");
    ASSERT_EQ(r.status, 0) << r.out;
  }

  RunOptions run() {
    return {.home = home.path(),
            .env = {{"GIT_CONFIG_COUNT", "1"},
                    {"GIT_CONFIG_KEY_0", "url." + git.Base() + ".insteadOf"},
                    {"GIT_CONFIG_VALUE_0", kGitHub},
                    {"GIT_TERMINAL_PROMPT", "0"}}};
  }

  RunResult velum(std::vector<std::string> args) {
    args.insert(args.end(), {"--profiles-dir", profiles.path()});
    return RunVelum(args, run());
  }

  // A profile with a prefs.js, the theme installed into it.
  std::string install(const std::string& theme, const std::vector<std::string>& extra = {}) {
    std::string path = profiles / "abcd1234.default";
    WriteTextFile(path + "/prefs.js",
                  "// Mozilla User Preferences\n\nuser_pref(\"browser.startup.page\", 3);\n");
    std::vector<std::string> args = {"use", theme};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"-p", "abcd1234.default", "--skip-manifest-source"});
    auto r = velum(args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return path;
  }

  // The options of the profile, from `velum options --json`, by name.
  std::map<std::string, nlohmann::json> options() {
    auto r = velum({"options", "--json", "-p", "abcd1234.default"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::map<std::string, nlohmann::json> byName;
    try {
      auto all = nlohmann::json::parse(r.out);
      EXPECT_EQ(all.size(), 1u);
      for (const auto& option : all.at(0).at("options")) byName[option.at("name")] = option;
    } catch (const nlohmann::json::exception& e) {
      ADD_FAILURE() << e.what() << "\n" << r.out;
    }
    return byName;
  }

  GitServer git;
  TempDir home;
  TempDir profiles;
};

TEST_F(ThemeOptionsTest, UltimaChoicesSwitchesAndDescriptions) {
  serve("soulhotel/FF-ULTIMA");
  install("ff-ultima");
  auto byName = options();
  EXPECT_GT(byName.size(), 150u);

  const auto& position = byName["ultima.navbar.position"];
  EXPECT_EQ(position["kind"], "choice");
  EXPECT_EQ(position["values"], nlohmann::json({"top", "bottom"}));
  EXPECT_EQ(position["value"], "top");  // the theme's user.js
  EXPECT_EQ(position["description"], "top or bottom");
  EXPECT_EQ(position["group"], "ultima.navbar");

  const auto& autohide = byName["ultima.navbar.autohide"];
  EXPECT_EQ(autohide["kind"], "on/off");
  EXPECT_EQ(autohide["value"], false);
  EXPECT_EQ(autohide["description"], "nav bar");

  // Without a terminal: a table, grouped.
  auto table = velum({"options", "-p", "abcd1234.default"});
  ASSERT_EQ(table.status, 0) << table.out;
  std::string text = StripAnsi(table.out);
  EXPECT_NE(text.find("\nultima.navbar\n"), std::string::npos) << text;
  EXPECT_NE(text.find("choice: top, bottom"), std::string::npos) << text;

  auto names = velum({"options", "--names"});
  ASSERT_EQ(names.status, 0);
  EXPECT_EQ(linesWith(names.out, "ultima.navbar.position"), 1u);

  // The values the theme's comments list are choices; a blank one is not.
  for (const auto& value : byName["ultima.tabs.tab.outline.color"]["values"]) {
    EXPECT_NE(value, "") << byName["ultima.tabs.tab.outline.color"];
  }
  auto left = velum({"set", "ultima.navbar.bookmarks.position=left", "-p", "abcd1234.default"});
  EXPECT_EQ(left.status, 0) << left.out;
}

TEST_F(ThemeOptionsTest, SetThenReapplyKeepsAndRestoreRemoves) {
  serve("soulhotel/FF-ULTIMA");
  std::string p = install("ff-ultima");
  auto r = velum({"set", "ultima.navbar.position=bottom", "ultima.navbar.autohide=on", "-p",
                  "abcd1234.default"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  auto effective = [&](const std::string& file, const std::string& line) {
    std::string text = ReadTextFile(p + "/" + file);
    return linesWith(text, line);
  };
  const std::string bottom = "user_pref(\"ultima.navbar.position\", \"bottom\");";
  const std::string autohide = "user_pref(\"ultima.navbar.autohide\", true);";
  // One effective line per preference: the theme's own stays behind the mark.
  std::string userJS = ReadTextFile(p + "/user.js");
  EXPECT_EQ(linesWith(userJS, "user_pref(\"ultima.navbar.position\""), 2u);
  EXPECT_EQ(linesWith(userJS, "// velum: set below: user_pref(\"ultima.navbar.position\""), 1u);
  EXPECT_EQ(effective("user.js", bottom), 1u);
  EXPECT_EQ(effective("prefs.js", bottom), 1u);
  EXPECT_EQ(effective("prefs.js", autohide), 1u);
  EXPECT_EQ(effective("prefs.js", "user_pref(\"browser.startup.page\", 3);"), 1u);
  EXPECT_EQ(options()["ultima.navbar.position"]["source"], "velum");

  auto again = velum({"reapply"});
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_EQ(effective("user.js", bottom), 1u);
  EXPECT_EQ(effective("user.js", autohide), 1u);
  EXPECT_EQ(options()["ultima.navbar.position"]["value"], "bottom");

  // NAME= goes back to the theme's value.
  auto reset = velum({"set", "ultima.navbar.autohide=", "-p", "abcd1234.default"});
  ASSERT_EQ(reset.status, 0) << reset.out;
  EXPECT_EQ(effective("user.js", autohide), 0u);
  EXPECT_EQ(effective("prefs.js", "user_pref(\"ultima.navbar.autohide\", false);"), 1u);

  auto restored = velum({"restore", "-p", "abcd1234.default"});
  ASSERT_EQ(restored.status, 0) << restored.out;
  EXPECT_FALSE(PathExists(p + "/user.js"));
  EXPECT_EQ(effective("prefs.js", bottom), 0u);
  EXPECT_EQ(effective("prefs.js", "user_pref(\"browser.startup.page\", 3);"), 1u);
  std::string record = PathExists(home.path() + "/.config/velum/options.yaml")
                           ? ReadTextFile(home.path() + "/.config/velum/options.yaml")
                           : "";
  EXPECT_EQ(record.find("abcd1234.default"), std::string::npos) << record;
}

TEST_F(ThemeOptionsTest, BadNameOrValueChangesNothing) {
  serve("soulhotel/FF-ULTIMA");
  std::string p = install("ff-ultima");
  const std::string userJS = ReadTextFile(p + "/user.js");
  const std::string prefsJS = ReadTextFile(p + "/prefs.js");
  struct Case {
    std::vector<std::string> settings;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{"ultima.navbar.autohide=on", "ultima.navbar.positon=bottom"},
       "option \"ultima.navbar.positon\" not found. did you mean ultima.navbar.position"},
      {{"ultima.navbar.autohide=on", "ultima.navbar.position=left"},
       "value \"left\" doesn't fit option ultima.navbar.position, which takes top or bottom"},
      {{"ultima.navbar.autohide=maybe"}, "which takes on or off"},
      {{"ultima.navbar.autohide"}, "is not NAME=VALUE"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"set"};
    args.insert(args.end(), c.settings.begin(), c.settings.end());
    args.insert(args.end(), {"-p", "abcd1234.default"});
    auto r = velum(args);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(StripAnsi(r.out).find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(ReadTextFile(p + "/user.js"), userJS);
    EXPECT_EQ(ReadTextFile(p + "/prefs.js"), prefsJS);
    EXPECT_FALSE(PathExists(home.path() + "/.config/velum/options.yaml"));
  }
}

TEST_F(ThemeOptionsTest, FirefoxHoldingTheProfileLeavesPrefsJS) {
  serve("soulhotel/FF-ULTIMA");
  std::string p = install("ff-ultima");
  // Firefox's lock names a running process: this one.
  fs::create_symlink("127.0.0.1:+" + std::to_string(getpid()), p + "/lock");
  const std::string prefsJS = ReadTextFile(p + "/prefs.js");
  auto r = velum({"set", "ultima.navbar.position=bottom", "-p", "abcd1234.default"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(StripAnsi(r.out).find("the options apply after Firefox is restarted"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(ReadTextFile(p + "/prefs.js"), prefsJS);
  EXPECT_EQ(
      linesWith(ReadTextFile(p + "/user.js"), "user_pref(\"ultima.navbar.position\", \"bottom\");"),
      1u);
}

TEST_F(ThemeOptionsTest, TerminalChecklist) {
  serve("soulhotel/FF-ULTIMA");
  std::string p = install("ff-ultima");
  // A choice opened with enter, its second value taken; then a filtered
  // switch turned on with space; then up to "done" and enter.
  auto r = RunVelumInTerminal(
      {"options", "-p", "abcd1234.default", "--profiles-dir", profiles.path()}, run(),
      {{"done", "/ultima.navbar.position\r"},
       {"▸ ultima.navbar.position = top", "\r"},
       {"bottom", std::string(kKeyDown) + kKeyEnter},
       {"ultima.navbar.position = bottom", "\x1b/ultima.navbar.autohide\r"},
       {"◯ ultima.navbar.autohide", std::string(" ") + kKeyUp + kKeyEnter}});
  ASSERT_FALSE(r.stalled) << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  std::string userJS = ReadTextFile(p + "/user.js");
  EXPECT_EQ(linesWith(userJS, "user_pref(\"ultima.navbar.position\", \"bottom\");"), 1u) << userJS;
  EXPECT_EQ(linesWith(userJS, "user_pref(\"ultima.navbar.autohide\", true);"), 1u);
  EXPECT_EQ(linesWith(ReadTextFile(p + "/prefs.js"), "\"ultima.navbar.autohide\", true"), 1u);

  // Leaving with Escape, the change dropped when asked, changes nothing.
  const std::string before = ReadTextFile(p + "/user.js");
  auto left = RunVelumInTerminal(
      {"options", "-p", "abcd1234.default", "--profiles-dir", profiles.path()}, run(),
      {{"done", std::string(kKeyDown) + " \x1b"}, {"Drop 1 change", "y"}});
  ASSERT_FALSE(left.stalled) << left.output;
  EXPECT_EQ(left.status, 0);
  EXPECT_EQ(ReadTextFile(p + "/user.js"), before);
}

TEST_F(ThemeOptionsTest, LeptonSwitches) {
  serve("black7375/Firefox-UI-Fix");
  std::string p = install("lepton", {"lepton"});
  auto byName = options();
  EXPECT_GT(byName.size(), 200u);
  const auto& shadow = byName["userChrome.tab.box_shadow"];
  EXPECT_EQ(shadow["kind"], "on/off");
  EXPECT_EQ(shadow["value"], true);
  EXPECT_EQ(shadow["theme_value"], true);
  // A commented-out line of the theme still describes its option.
  EXPECT_EQ(byName["userChrome.compatibility.accent_color"]["description"], "Firefox v103 Below");
  EXPECT_EQ(byName["userChrome.compatibility.accent_color"]["value"], nullptr);

  // Every option is described, and never by a heading of the theme's user.js.
  for (const auto& [name, option] : byName) {
    std::string description = option["description"];
    EXPECT_FALSE(description.empty()) << name;
    for (const char* heading : {"User Chrome", "Theme Custom Settings", "Theme Related Options"}) {
      EXPECT_NE(description, heading) << name;
    }
  }
  // Firefox's own preferences are marked, with the value of the installed
  // Firefox (a stand-in whose omni.ja says so) when the profile sets none.
  TempDir firefox;
  WriteTextFile(firefox / "firefox", "#!/bin/sh\nexit 0\n");
  ASSERT_EQ(chmod((firefox / "firefox").c_str(), 0755), 0);
  WriteTextFile(firefox / "omni.ja",
                BuildZip({{"greprefs.js", "pref(\"browser.fullscreen.autohide\", true);\n"}}));
  RunOptions withFirefox = run();
  withFirefox.env["PATH"] = firefox.path() + ":" + GetEnvText("PATH");
  auto marked =
      RunVelum({"options", "--json", "-p", "abcd1234.default", "--profiles-dir", profiles.path()},
               withFirefox);
  ASSERT_EQ(marked.status, 0) << marked.out;
  bool found = false;
  const auto document = nlohmann::json::parse(marked.out);
  for (const auto& option : document.at(0).at("options")) {
    if (option["name"] != "browser.fullscreen.autohide") continue;
    found = true;
    EXPECT_EQ(option["firefox"], true);
    EXPECT_EQ(option["firefox_default"], true);
    EXPECT_EQ(option["kind"], "on/off");
    EXPECT_EQ(option["value"], true);
    EXPECT_EQ(option["source"], "firefox");
  }
  EXPECT_TRUE(found) << marked.out;

  auto r = velum({"set", "userChrome.tab.box_shadow=off", "userChrome.hidden.tabbar=on", "-p",
                  "abcd1234.default"});
  ASSERT_EQ(r.status, 0) << r.out;
  std::string userJS = ReadTextFile(p + "/user.js");
  EXPECT_EQ(linesWith(userJS, "user_pref(\"userChrome.tab.box_shadow\", false);"), 1u);
  EXPECT_EQ(linesWith(userJS, "user_pref(\"userChrome.hidden.tabbar\", true);"), 1u);
  EXPECT_EQ(linesWith(userJS, "// velum: set below: user_pref(\"userChrome.tab.box_shadow\""), 1u);
}

// Without --profiles or -a and without a terminal: the one profile with a
// velum theme is shown; with several, each of them; with none, a line says so.
TEST(ThemeOptionsProfiles, WithoutAllProfilesTheThemedOnesAreShown) {
  TempDir home, profiles, theme;
  WriteTextFile(theme / "chrome/userChrome.css",
                "@media -moz-pref(\"my.theme.compact\") { #nav-bar { height: 20px } }\n");
  for (const char* name : {"aaaaaaaa.one", "bbbbbbbb.two", "cccccccc.three"}) {
    WriteTextFile(profiles / (std::string(name) + "/prefs.js"),
                  "user_pref(\"browser.startup.page\", 3);\n");
  }
  RunOptions run{.home = home.path()};
  auto velum = [&](std::vector<std::string> args) {
    args.insert(args.end(), {"--profiles-dir", profiles.path()});
    return RunVelum(args, run);
  };
  auto none = velum({"options"});
  EXPECT_EQ(none.status, 0) << none.out;
  EXPECT_NE(none.out.find("No profile has a theme installed by velum."), std::string::npos)
      << none.out;

  ASSERT_EQ(velum({"use", theme.path(), "-p", "aaaaaaaa.one"}).status, 0);
  auto one = velum({"options"});
  ASSERT_EQ(one.status, 0) << one.out;
  EXPECT_EQ(linesWith(one.out, "Profile Firefox one (aaaaaaaa.one)"), 1u) << one.out;
  EXPECT_EQ(linesWith(one.out, "my.theme.compact"), 1u) << one.out;
  EXPECT_EQ(one.out.find("bbbbbbbb"), std::string::npos) << one.out;

  ASSERT_EQ(velum({"use", theme.path(), "-p", "bbbbbbbb.two"}).status, 0);
  auto two = velum({"options"});
  ASSERT_EQ(two.status, 0) << two.out;
  EXPECT_EQ(linesWith(two.out, "my.theme.compact"), 2u) << two.out;
  EXPECT_EQ(two.out.find("cccccccc"), std::string::npos) << two.out;
}

}  // namespace
}  // namespace velum
