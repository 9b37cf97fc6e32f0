#include "install/hook_shell.h"

#include <gtest/gtest.h>

#include <map>

namespace velum {
namespace {

using Candidates = std::vector<std::string>;

TEST(BashCandidates, GitForWindowsWhereItInstalls) {
  const std::map<std::string, std::string> vars = {
      {"ProgramFiles", "C:\\Program Files"},
      {"ProgramW6432", "C:\\Program Files\\"},
      {"LOCALAPPDATA", "C:\\Users\\Zoë\\AppData\\Local"},
  };
  auto env = [&](const std::string& name) {
    auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  };
  auto none = [](const std::string&) { return std::string(); };
  const std::string programFiles = "C:\\Program Files\\Git\\bin\\bash.exe";
  const std::string local = "C:\\Users\\Zoë\\AppData\\Local\\Programs\\Git\\bin\\bash.exe";

  EXPECT_EQ(BashCandidates("linux", env, "/usr/bin/git"), Candidates{"bash"});
  EXPECT_EQ(BashCandidates("macos", none, std::nullopt), Candidates{"bash"});
  EXPECT_EQ(BashCandidates("windows", none, std::nullopt), Candidates{});
  EXPECT_EQ(BashCandidates("windows", env, std::nullopt), (Candidates{programFiles, local}));

  // The bash that comes with the git.exe found on PATH.
  struct Case {
    const char* git;
    const char* bash;  // nothing added when empty
  };
  const Case cases[] = {
      {"D:\\Tools\\Git\\cmd\\git.exe", "D:\\Tools\\Git\\bin\\bash.exe"},
      {"D:\\Tools\\Git\\bin\\git.exe", "D:\\Tools\\Git\\bin\\bash.exe"},
      {"D:\\Tools\\Git\\mingw64\\bin\\git.exe", "D:\\Tools\\Git\\bin\\bash.exe"},
      {"D:/Tools/Git/CMD/git.exe", "D:/Tools/Git\\bin\\bash.exe"},
      {"C:\\Program Files\\Git\\cmd\\git.exe", ""},  // already the first candidate
      {"D:\\Tools\\git.exe", ""},
      {"git.exe", ""},
  };
  for (const Case& c : cases) {
    Candidates expected = {programFiles, local};
    if (c.bash[0] != '\0') expected.push_back(c.bash);
    EXPECT_EQ(BashCandidates("windows", env, std::string(c.git)), expected) << c.git;
  }
}

TEST(HookPathText, ForwardSlashesOnWindowsOnly) {
  EXPECT_EQ(HookPathText("windows", "C:\\Users\\Zoë\\Profiles\\ab.x"), "C:/Users/Zoë/Profiles/ab.x");
  EXPECT_EQ(HookPathText("windows", "C:/mixed\\path"), "C:/mixed/path");
  EXPECT_EQ(HookPathText("linux", "/home/a\\b/p"), "/home/a\\b/p");
  EXPECT_EQ(HookPathText("macos", "/Users/a\\b"), "/Users/a\\b");
}

}  // namespace
}  // namespace velum
