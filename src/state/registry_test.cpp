#include "state/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "state/dirs.h"
#include "support/testing.h"

namespace velum {
namespace {

using testing::ReadTextFile;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteTextFile;

using Registry = std::map<std::string, std::string>;

class RegistryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(ConfigDir());
    oldMask_ = umask(022);
  }
  void TearDown() override { umask(oldMask_); }
  std::string file() const { return ConfigDir({"currently.yaml"}); }

  TempDir home_;
  ScopedEnv env_{"HOME", home_.path()};
  mode_t oldMask_ = 0;
};

TEST_F(RegistryFile, ReadingCreatesAnEmptyFile) {
  Result<Registry> r = CurrentThemeByProfile();
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_TRUE(r->empty());
  struct stat st {};
  ASSERT_EQ(stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);  // a data file
}

TEST_F(RegistryFile, RecordingAddsAndReplacesEntries) {
  ASSERT_TRUE(RegisterCurrentTheme("abcd1234.default", "blue").ok());
  EXPECT_EQ(ReadTextFile(file()), "abcd1234.default: blue\n");
  struct stat st {};
  ASSERT_EQ(stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);  // a data file

  ASSERT_TRUE(RegisterCurrentTheme("abcd1234.default", "blue-dark").ok());
  ASSERT_TRUE(RegisterCurrentTheme("efgh5678.work", "https://example.com/t.zip").ok());
  ASSERT_TRUE(RegisterCurrentTheme("zzzz0000.x", "2048").ok());
  EXPECT_EQ(ReadTextFile(file()),
            "abcd1234.default: blue-dark\n"
            "efgh5678.work: https://example.com/t.zip\n"
            "zzzz0000.x: \"2048\"\n");
  Result<Registry> r = CurrentThemeByProfile();
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, (Registry{{"abcd1234.default", "blue-dark"},
                          {"efgh5678.work", "https://example.com/t.zip"},
                          {"zzzz0000.x", "2048"}}));
}

TEST_F(RegistryFile, VariantsAreRecordedAndAMissingFileIsNoRecord) {
  auto none = RecordedCurrentThemes();
  ASSERT_TRUE(none.ok()) << none.error().text();
  EXPECT_FALSE(none->has_value());
  EXPECT_FALSE(std::filesystem::exists(file()));

  ASSERT_TRUE(RegisterCurrentTheme("abcd1234.default", "lepton", "photon").ok());
  ASSERT_TRUE(RegisterCurrentTheme("efgh5678.work", "owner/dusk").ok());
  EXPECT_EQ(ReadTextFile(file()),
            "abcd1234.default:\n  theme: lepton\n  variant: photon\nefgh5678.work: owner/dusk\n");
  auto recorded = RecordedCurrentThemes();
  ASSERT_TRUE(recorded.ok() && recorded->has_value());
  EXPECT_EQ(**recorded, (ThemeRecords{{"abcd1234.default", {"lepton", "photon"}},
                                      {"efgh5678.work", {"owner/dusk", ""}}}));
  EXPECT_EQ(*CurrentThemeByProfile(),
            (Registry{{"abcd1234.default", "lepton"}, {"efgh5678.work", "owner/dusk"}}));
}

TEST_F(RegistryFile, AMalformedFileIsReplaced) {
  WriteTextFile(file(), "a: [b\n");
  Result<Registry> r = CurrentThemeByProfile();
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->empty());
  ASSERT_TRUE(RegisterCurrentTheme("abcd1234.default", "owner/repo").ok());
  EXPECT_EQ(ReadTextFile(file()), "abcd1234.default: owner/repo\n");
}

TEST_F(RegistryFile, AnUnreadableFileIsKeptAside) {
  WriteTextFile(file(), "a: b\nc: [d\n");
  WriteTextFile(file() + ".unreadable", "earlier");
  ASSERT_TRUE(RegisterCurrentTheme("abcd1234.default", "owner/repo").ok());
  EXPECT_EQ(ReadTextFile(file()), "abcd1234.default: owner/repo\n");
  EXPECT_EQ(ReadTextFile(file() + ".unreadable"), "earlier");
  EXPECT_EQ(ReadTextFile(file() + ".unreadable.1"), "a: b\nc: [d\n");
}

TEST_F(RegistryFile, ForgettingTheLastEntryLeavesAnEmptyFile) {
  ASSERT_TRUE(RegisterCurrentTheme("abcd1234.default", "blue").ok());
  ASSERT_TRUE(RegisterCurrentTheme("efgh5678.work", "red").ok());
  ASSERT_TRUE(ForgetCurrentTheme("abcd1234.default").ok());
  EXPECT_EQ(ReadTextFile(file()), "efgh5678.work: red\n");
  ASSERT_TRUE(ForgetCurrentTheme("nobody.x").ok());
  ASSERT_TRUE(ForgetCurrentTheme("efgh5678.work").ok());
  EXPECT_EQ(ReadTextFile(file()), "");
}

TEST_F(RegistryFile, ASymbolicLinkStaysALink) {
  std::string target = home_ / "dotfiles/currently.yaml";
  WriteTextFile(target, "abcd1234.default: blue\n");
  std::filesystem::create_symlink(target, file());
  ASSERT_TRUE(RegisterCurrentTheme("efgh5678.work", "red").ok());
  EXPECT_TRUE(std::filesystem::is_symlink(file()));
  EXPECT_EQ(ReadTextFile(target), "abcd1234.default: blue\nefgh5678.work: red\n");
}

TEST_F(RegistryFile, ReportsFailures) {
  std::filesystem::create_directory(file());
  Result<Registry> r = CurrentThemeByProfile();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(),
            "while reading current themes list: read " + file() + ": is a directory");
  Status st = RegisterCurrentTheme("abcd1234.default", "blue");
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().text(), r.error().text());

  std::filesystem::remove(file());
  std::filesystem::remove_all(ConfigDir());
  r = CurrentThemeByProfile();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "while creating current themes list file: open " + file() +
                                  ": no such file or directory");
}

TEST_F(RegistryFile, ParallelRecordingsKeepEveryEntry) {
  constexpr int kRuns = 20;
  std::vector<pid_t> children;
  for (int i = 0; i < kRuns; ++i) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Status st = RegisterCurrentTheme(Sprintf("profile%d.default", i), Sprintf("theme-%d", i));
      _exit(st.ok() ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Result<Registry> r = CurrentThemeByProfile();
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->size(), static_cast<size_t>(kRuns));
  for (int i = 0; i < kRuns; ++i) {
    EXPECT_EQ((*r)[Sprintf("profile%d.default", i)], Sprintf("theme-%d", i));
  }
}

}  // namespace
}  // namespace velum
