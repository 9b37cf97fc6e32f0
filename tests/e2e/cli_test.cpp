// The command line, start-up and the cache command, run through the binary.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "cli/usage.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;

TEST(CliE2E, Version) {
  TempDir home;
  struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"version"}, "0.2.0\n"},          {{"version", "major"}, "0\n"},
      {{"version", "minor"}, "2\n"},     {{"version", "patch"}, "0\n"},
      {{"version", "Major"}, "0.2.0\n"},
  };
  for (const auto& c : cases) {
    auto r = RunVelum(c.args, {.home = home.path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
  // The start-up made both folders.
  EXPECT_TRUE(PathExists(home / ".config/velum"));
  EXPECT_TRUE(PathExists(home / ".cache/velum"));
  struct stat st {};
  ASSERT_EQ(stat((home / ".cache/velum").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(CliE2E, HelpCreatesNothing) {
  TempDir home;
  auto r = RunVelum({"--help", "use"}, {.home = home.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kUsageText) + "\n");
  EXPECT_FALSE(PathExists(home / ".config"));
  EXPECT_FALSE(PathExists(home / ".cache"));
}

TEST(CliE2E, BadCommandLines) {
  TempDir home;
  for (auto args : std::vector<std::vector<std::string>>{{"-a", "version"},
                                                         {"version", "--all-profiles"},
                                                         {"cache"},
                                                         {"use"},
                                                         {"use", "--pro", "x", "t"}}) {
    auto r = RunVelum(args, {.home = home.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(UsageSection() + "\n"), std::string::npos) << r.err;
    EXPECT_TRUE(r.err.ends_with(UsageSection() + "\n"));
  }
}

TEST(CliE2E, CacheClear) {
  TempDir home;
  // A cloned repository holds read-only files inside read-only folders.
  WriteTextFile(home / ".cache/velum/t/_/.git/objects/ab/cdef", "x");
  ASSERT_EQ(chmod((home / ".cache/velum/t/_/.git/objects/ab/cdef").c_str(), 0444), 0);
  ASSERT_EQ(chmod((home / ".cache/velum/t/_/.git/objects/ab").c_str(), 0555), 0);
  WriteTextFile(home / ".config/velum/currently.yaml", "a: b\n");
  for (int i = 0; i < 2; ++i) {
    auto r = RunVelum({"cache", "clear"}, {.home = home.path()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(PathExists(home / ".cache/velum"));
  }
  EXPECT_EQ(ReadTextFile(home / ".config/velum/currently.yaml"), "a: b\n");
}

// Without a usable home folder velum stops before making anything, rather
// than filling the working folder with its own.
TEST(CliE2E, NoHomeFailsFirst) {
  for (const char* home : {"", "relative/home"}) {
    TempDir cwd;
    auto r = RunVelum({"version"}, {.cwd = cwd.path(), .env = {{"HOME", home}}});
    EXPECT_EQ(r.status, 1) << home;
    EXPECT_EQ(r.out, "") << home;
    EXPECT_NE(r.err.find("no home folder: HOME is not set, empty or not an absolute path"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path())) << home;
  }
}

TEST(CliE2E, UncreatableDataFolderStopsAtOnce) {
  TempDir home;
  WriteTextFile(home / ".cache", "a file where the folder should be");
  auto r = RunVelum({"version"}, {.home = home.path()});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(".cache"), std::string::npos);
  EXPECT_FALSE(PathExists(home / ".config/velum"));
}

TEST(CliE2E, DebugShowsDispatch) {
  TempDir home;
  auto r = RunVelum({"version"}, {.home = home.path(), .env = {{"DEBUG", "1"}}});
  EXPECT_NE(r.out.find("[ DEBUG ] dispatching map[string]interface {}{"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"version\":true"), std::string::npos);
  EXPECT_TRUE(r.out.ends_with("0.2.0\n"));
}

}  // namespace
}  // namespace velum
