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

}  // namespace
}  // namespace velum
