#include "firefox/firefox_program.h"

#include <gtest/gtest.h>

#include <map>

namespace velum {
namespace {

using Candidates = std::vector<std::string>;

TEST(FirefoxCandidates, FollowTheOperatingSystem) {
  const std::map<std::string, std::string> vars = {
      {"ProgramFiles", "C:\\Program Files"},
      {"ProgramW6432", "C:\\Program Files\\"},
      {"ProgramFiles(x86)", "C:\\Program Files (x86)"},
  };
  auto env = [&](const std::string& name) {
    auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  };
  auto none = [](const std::string&) { return std::string(); };
  const Candidates registered = {"C:\\Users\\Zoë\\Firefox\\firefox.exe",
                                 "C:\\Program Files\\Mozilla Firefox\\firefox.exe"};

  EXPECT_EQ(FirefoxCandidates("linux", registered, env), (Candidates{"firefox", "firefox-esr"}));
  EXPECT_EQ(FirefoxCandidates("macos", {}, env), (Candidates{"firefox", "firefox-esr"}));
  EXPECT_EQ(FirefoxCandidates("windows", registered, env),
            (Candidates{"C:\\Users\\Zoë\\Firefox\\firefox.exe",
                        "C:\\Program Files\\Mozilla Firefox\\firefox.exe",
                        "C:\\Program Files (x86)\\Mozilla Firefox\\firefox.exe", "firefox"}));
  EXPECT_EQ(FirefoxCandidates("windows", {}, env),
            (Candidates{"C:\\Program Files\\Mozilla Firefox\\firefox.exe",
                        "C:\\Program Files (x86)\\Mozilla Firefox\\firefox.exe", "firefox"}));
  EXPECT_EQ(FirefoxCandidates("windows", {}, none), (Candidates{"firefox"}));
}

// Each browser under its own names and folders; Developer Edition and
// Nightly never take Firefox's registered firefox.exe or "firefox" on PATH.
TEST(BrowserCandidates, EachBrowsersOwnProgram) {
  auto env = [](const std::string& name) {
    return name == "ProgramFiles" ? std::string("C:\\Program Files") : std::string();
  };
  const Candidates registered = {"D:\\Apps\\registered.exe"};
  struct Case {
    std::string id;
    Candidates linux, windows;
  } cases[] = {
      {"librewolf",
       {"librewolf"},
       {"D:\\Apps\\registered.exe", "C:\\Program Files\\LibreWolf\\librewolf.exe", "librewolf"}},
      {"floorp",
       {"floorp"},
       {"D:\\Apps\\registered.exe", "C:\\Program Files\\Ablaze Floorp\\floorp.exe", "floorp"}},
      {"zen",
       {"zen-browser", "zen"},
       {"D:\\Apps\\registered.exe", "C:\\Program Files\\Zen Browser\\zen.exe", "zen"}},
      {"firefox-nightly", {"firefox-nightly"}, {"C:\\Program Files\\Firefox Nightly\\firefox.exe"}},
      {"firefox-developer",
       {"firefox-developer-edition", "firefox-devedition"},
       {"C:\\Program Files\\Firefox Developer Edition\\firefox.exe"}},
      {"unknown",
       {"firefox", "firefox-esr"},
       {"D:\\Apps\\registered.exe", "C:\\Program Files\\Mozilla Firefox\\firefox.exe", "firefox"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BrowserCandidates("linux", c.id, registered, env), c.linux) << c.id;
    EXPECT_EQ(BrowserCandidates("windows", c.id, registered, env), c.windows) << c.id;
  }
  EXPECT_EQ(BrowserAppPathsName("librewolf"), "librewolf.exe");
  EXPECT_EQ(BrowserAppPathsName("firefox-nightly"), "");
}

}  // namespace
}  // namespace velum
