#include "install/userjs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/testing.h"

namespace velum {
namespace {

using testing::CaptureOutput;
using testing::PathExists;
using testing::ReadTextFile;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteTextFile;
using V = ConfigValue;

constexpr const char* kDefaultLine =
    "user_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", true);";

TEST(ToUserJSFileTest, LinesSortedByName) {
  struct Case {
    Config config;
    std::string want;
  } cases[] = {
      {{}, ""},
      {DefaultManifest().config, kDefaultLine},
      {{{"x", V::Text("dark")}}, "user_pref(\"x\", \"dark\");"},
      {{{"b", V::Integer(3)}, {"a", V::Real(2.0)}, {"c", V::List({V::Integer(1), V::Integer(2)})}},
       "user_pref(\"a\", 2);\nuser_pref(\"b\", 3);\nuser_pref(\"c\", [1,2]);"},
      {{{"n", V::Null()}, {"f", V::Boolean(false)}, {"r", V::Real(1.5)}},
       "user_pref(\"f\", false);\nuser_pref(\"n\", null);\nuser_pref(\"r\", 1.5);"},
      {{{"a\"b\\c\n", V::Text("a<b")}}, "user_pref(\"a\\\"b\\\\c\\n\", \"a\\u003cb\");"},
  };
  for (const auto& c : cases) {
    auto got = ToUserJSFile(c.config);
    ASSERT_TRUE(got.ok()) << c.want;
    EXPECT_EQ(*got, c.want);
  }
}

TEST(ToUserJSFileTest, AMappingCannotBeSerialized) {
  Config config{{"a", V::Integer(1)}, {"m", V::Mapping({{"k", V::Integer(1)}})}};
  auto got = ToUserJSFile(config);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().text(),
            "can't serialize map[string]interface {}{\"k\":1}: json: unsupported type: "
            "map[string]interface {}");
}

TEST(ToUserJSFileTest, UserJSFileContentUsesTheManifestsConfig) {
  Manifest m = DefaultManifest();
  auto got = UserJSFileContent(m);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, kDefaultLine);
}

class InstallUserJSTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manifest_ = DefaultManifest();
    manifest_.DownloadedTo = dir_ / "theme";
    WriteTextFile(dir_ / "profile/prefs.js", "");
  }
  Status install(const Variant& variant = Variant()) {
    return InstallUserJS(manifest_, "linux", variant, profile());
  }
  std::string profile() const { return dir_ / "profile"; }
  std::string userJS() const { return ReadTextFile(dir_ / "profile/user.js"); }

  TempDir dir_;
  Manifest manifest_;
};

TEST_F(InstallUserJSTest, DefaultConfigOnly) {
  ASSERT_TRUE(install().ok());
  // Without a file of the theme's, the generated lines start the file.
  EXPECT_EQ(userJS(), kDefaultLine);
}

TEST_F(InstallUserJSTest, ThemeFileFirstThenGeneratedLines) {
  struct Case {
    std::string themeText;
    Config config;
    std::string want;
  } cases[] = {
      {"user_pref(\"a\", 1);\n",
       {{"x", V::Text("dark")}},
       "user_pref(\"a\", 1);\n\nuser_pref(\"x\", \"dark\");"},
      {"// no final line feed",
       {{"x", V::Integer(3)}},
       "// no final line feed\nuser_pref(\"x\", 3);"},
      {"user_pref(\"a\", 1);\n", {}, "user_pref(\"a\", 1);\n"},
      // Without a file of the theme's, the generated lines start the file.
      {"", {{"x", V::Integer(3)}}, "user_pref(\"x\", 3);"},
      // A preference in both is written twice, the generated line last.
      {"user_pref(\"x\", 1);",
       {{"x", V::Integer(2)}},
       "user_pref(\"x\", 1);\nuser_pref(\"x\", 2);"},
  };
  for (const auto& c : cases) {
    WriteTextFile(dir_ / "theme/user.js", c.themeText);
    manifest_.UserJS = "user.js";
    manifest_.config = c.config;
    ASSERT_TRUE(install().ok());
    EXPECT_EQ(userJS(), c.want);
  }
}

TEST_F(InstallUserJSTest, ThemeFileIsATemplate) {
  WriteTextFile(dir_ / "theme/dark/user.js", "dark");
  manifest_.UserJS = "{{variant}}/user.js";
  manifest_.config = {};
  Variant dark;
  dark.Name = "dark";
  ASSERT_TRUE(install(dark).ok());
  EXPECT_EQ(userJS(), "dark");
}

TEST_F(InstallUserJSTest, NothingToWriteStillMovesTheOldFileAside) {
  WriteTextFile(dir_ / "profile/user.js", "mine");
  manifest_.config = {};
  ASSERT_TRUE(install().ok());
  EXPECT_FALSE(PathExists(dir_ / "profile/user.js"));
  EXPECT_EQ(ReadTextFile(dir_ / "profile/user.js.bak"), "mine");
}

TEST_F(InstallUserJSTest, AnUnencodableValueFailsAfterTheBackup) {
  WriteTextFile(dir_ / "profile/user.js", "mine");
  manifest_.config["m"] = V::Mapping({{"k", V::Text("v")}});
  Status st = install();
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(
      st.error().text(),
      "while translating config entries to javascript: can't serialize "
      "map[string]interface {}{\"k\":\"v\"}: json: unsupported type: map[string]interface {}");
  EXPECT_FALSE(PathExists(dir_ / "profile/user.js"));
  EXPECT_EQ(ReadTextFile(dir_ / "profile/user.js.bak"), "mine");
}

TEST_F(InstallUserJSTest, MissingThemeFile) {
  manifest_.UserJS = "nope/user.js";
  Status st = install();
  ASSERT_FALSE(st.ok());
  std::string path = dir_ / "theme/nope/user.js";
  EXPECT_EQ(st.error().text(),
            "while reading " + path + ": open " + path + ": no such file or directory");
}

TEST_F(InstallUserJSTest, InstallingTwiceKeepsOneBackupGeneration) {
  WriteTextFile(dir_ / "profile/user.js", "mine");
  manifest_.config = {{"a", V::Integer(1)}};
  ASSERT_TRUE(install().ok());
  manifest_.config = {{"a", V::Integer(2)}};
  ASSERT_TRUE(install().ok());
  EXPECT_EQ(userJS(), "user_pref(\"a\", 2);");
  EXPECT_EQ(ReadTextFile(dir_ / "profile/user.js.bak"), "user_pref(\"a\", 1);");
}

TEST_F(InstallUserJSTest, WithoutAnOldFileTheOldBackupStays) {
  WriteTextFile(dir_ / "profile/user.js.bak", "older");
  ASSERT_TRUE(install().ok());
  EXPECT_EQ(ReadTextFile(dir_ / "profile/user.js.bak"), "older");
}

TEST_F(InstallUserJSTest, ABackupFolderIsReplaced) {
  WriteTextFile(dir_ / "profile/user.js", "mine");
  WriteTextFile(dir_ / "profile/user.js.bak/inside", "x");
  ASSERT_TRUE(install().ok());
  EXPECT_EQ(ReadTextFile(dir_ / "profile/user.js.bak"), "mine");
}

TEST_F(InstallUserJSTest, WriteFailure) {
  Status st = InstallUserJS(manifest_, "linux", Variant(), dir_ / "missing");
  ASSERT_FALSE(st.ok());
  std::string path = dir_ / "missing/user.js";
  EXPECT_EQ(st.error().text(), "while writing: open " + path + ": no such file or directory");
}

// A data file: readable by all, as the file-creation mask allows.
TEST_F(InstallUserJSTest, ANewFileIsADataFile) {
  std::optional<unsigned> mask = testing::FileCreationMask();
  if (!mask) GTEST_SKIP() << "POSIX file modes: Windows files have none";
  ASSERT_TRUE(install().ok());
  auto perms = std::filesystem::status(dir_ / "profile/user.js").permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms(0644 & ~*mask));
}

TEST_F(InstallUserJSTest, DebugLines) {
  ScopedEnv debug("DEBUG", "1");
  CaptureOutput capture;
  ASSERT_TRUE(install().ok());
  std::string out = capture.Stdout();
  EXPECT_NE(out.find("generated additional user.js content from config entries: \"user_pref(\\\""
                     "toolkit.legacyUserProfileCustomizations.stylesheets\\\", true);\""),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("installed user.js @ " + (dir_ / "profile/user.js")), std::string::npos);
}

}  // namespace
}  // namespace velum
