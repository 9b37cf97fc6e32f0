/*
 * Exercises the two stylesheet steps on a temporary folder that holds a theme and a profile side
 * by side. The fixture points a default manifest at the theme and makes the chrome folder; each
 * test then writes its sources, sets manifest entries and checks the status, the exact error text
 * and the files on disk. InstallUserJS is run as well where the limits on reading apply to it in
 * the same way.
 */
#include "install/stylesheets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "install/userjs.h"

#include "support/testing.h"

namespace velum {
namespace {

using testing::CaptureOutput;
using testing::PathExists;
using testing::ReadTextFile;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteTextFile;
namespace fs = std::filesystem;

class StylesheetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manifest_ = DefaultManifest();
    // The theme folder is only named here; a test that needs it creates it.
    manifest_.DownloadedTo = dir_ / "theme";
    fs::create_directories(dir_ / "profile/chrome");
  }
  std::string profile() const { return dir_ / "profile"; }

  TempDir dir_;
  Manifest manifest_;
};

TEST_F(StylesheetsTest, NothingNamedNothingDone) {
  // Debug messages are switched on so that the empty output below shows that the steps returned
  // early, and not merely that messages were off.
  ScopedEnv debug("DEBUG", "1");
  CaptureOutput capture;
  EXPECT_TRUE(InstallUserChrome(manifest_, "linux", Variant(), profile()).ok());
  EXPECT_TRUE(InstallUserContent(manifest_, "linux", Variant(), profile()).ok());
  EXPECT_EQ(capture.Stdout(), "");
  EXPECT_TRUE(fs::is_empty(dir_ / "profile/chrome"));
}

// A stylesheet is read with a bound and never from a FIFO or a device: a
// sparse file of gigabytes is refused by its size, unread.
TEST_F(StylesheetsTest, OnlyRegularFilesOfBoundedSize) {
  fs::create_directories(dir_ / "theme");
  { std::ofstream sparse(dir_ / "theme/huge.css"); }
  // The size is 3221225472 bytes, far above the limit of 67108864. The shift is done in uintmax_t
  // because the result does not fit a 32-bit int.
  fs::resize_file(dir_ / "theme/huge.css", uintmax_t{3} << 30);
  // Opening a FIFO for reading normally waits for a writer. There is none here, so code that
  // opened it that way would hang the test instead of failing it.
  ASSERT_EQ(mkfifo((dir_ / "theme/fifo.css").c_str(), 0600), 0);
  WriteTextFile(dir_ / "theme/user.js", "");
  struct Case {
    std::string file, want;
  } cases[] = {
      {"huge.css", (dir_ / "theme/huge.css") + " is larger than 67108864 bytes"},
      {"fifo.css", (dir_ / "theme/fifo.css") + " is not a regular file"},
  };
  for (const auto& c : cases) {
    // The same file is named for both steps, since both must refuse it with the same text.
    manifest_.UserChrome = c.file;
    manifest_.UserJS = c.file;
    Status chrome = InstallUserChrome(manifest_, "linux", Variant(), profile());
    ASSERT_FALSE(chrome.ok()) << c.file;
    EXPECT_EQ(chrome.error().text(),
              "while reading " + (dir_ / "theme") + "/" + c.file + ": " + c.want);
    Status js = InstallUserJS(manifest_, "linux", Variant(), profile());
    ASSERT_FALSE(js.ok()) << c.file;
    EXPECT_EQ(js.error().text(),
              "while reading " + (dir_ / "theme") + "/" + c.file + ": " + c.want);
  }
  EXPECT_FALSE(PathExists(dir_ / "profile/chrome/userChrome.css"));
}

TEST_F(StylesheetsTest, VariantFileIsCopiedUnderItsFixedName) {
  // The CRLF ending shows that the bytes are copied without any newline conversion.
  WriteTextFile(dir_ / "theme/dark/userChrome.css", "#nav-bar { color: red }\r\n");
  // An empty source file still produces an empty target, unlike an empty manifest entry, which
  // produces no file.
  WriteTextFile(dir_ / "theme/content.css", "");
  manifest_.UserChrome = "{{variant}}/userChrome.css";
  manifest_.UserContent = "/content.css";  // a leading "/" stays inside the theme
  Variant dark;
  dark.Name = "dark";
  ScopedEnv debug("DEBUG", "1");
  CaptureOutput capture;
  ASSERT_TRUE(InstallUserChrome(manifest_, "linux", dark, profile()).ok());
  ASSERT_TRUE(InstallUserContent(manifest_, "linux", dark, profile()).ok());
  std::string out = capture.Stdout();
  EXPECT_EQ(ReadTextFile(dir_ / "profile/chrome/userChrome.css"), "#nav-bar { color: red }\r\n");
  EXPECT_TRUE(PathExists(dir_ / "profile/chrome/userContent.css"));
  EXPECT_EQ(ReadTextFile(dir_ / "profile/chrome/userContent.css"), "");
  EXPECT_NE(out.find("installed userChrome.css @ " + (dir_ / "profile/chrome/userChrome.css")),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("installed userContent.css @ " + (dir_ / "profile/chrome/userContent.css")),
            std::string::npos);
  // A data file, as the file-creation mask allows.
  const mode_t mask = umask(0);
  // The mask can be read only by setting it, so the old value is put back before anything else is
  // created.
  umask(mask);
  auto perms = fs::status(dir_ / "profile/chrome/userChrome.css").permissions();
  // With a mask of 022 the file keeps 0644; with 077 it would be 0600.
  EXPECT_EQ(perms & fs::perms::all, fs::perms(0644 & ~mask));
}

TEST_F(StylesheetsTest, AnExistingFileIsReplacedAndKeepsItsPermissions) {
  WriteTextFile(dir_ / "theme/userChrome.css", "short");
  // The old text is longer than the new one, so a write that did not truncate would leave its tail
  // behind "short".
  WriteTextFile(dir_ / "profile/chrome/userChrome.css", "a much longer old stylesheet");
  // Set outright, so that the expectation below does not depend on the mask of the test process.
  fs::permissions(dir_ / "profile/chrome/userChrome.css", fs::perms(0644));
  manifest_.UserChrome = "userChrome.css";
  ASSERT_TRUE(InstallUserChrome(manifest_, "linux", Variant(), profile()).ok());
  EXPECT_EQ(ReadTextFile(dir_ / "profile/chrome/userChrome.css"), "short");
  EXPECT_EQ(fs::status(dir_ / "profile/chrome/userChrome.css").permissions() & fs::perms::all,
            fs::perms(0644));
}

TEST_F(StylesheetsTest, MissingSource) {
  manifest_.UserContent = "css/{{os}}.css";
  Status st = InstallUserContent(manifest_, "windows", Variant(), profile());
  ASSERT_FALSE(st.ok());
  std::string path = dir_ / "theme/css/windows.css";
  // The path appears twice: once from the installation step and once from the failed open that it
  // wraps.
  EXPECT_EQ(st.error().text(),
            "while reading " + path + ": open " + path + ": no such file or directory");
  EXPECT_FALSE(PathExists(dir_ / "profile/chrome/userContent.css"));
}

TEST_F(StylesheetsTest, MissingChromeFolder) {
  // The source has to exist, because it is read before the target is opened and would otherwise be
  // the error reported.
  WriteTextFile(dir_ / "theme/userChrome.css", "x");
  manifest_.UserChrome = "userChrome.css";
  // Nothing has made "other", so this also shows that the step does not create a chrome folder
  // itself.
  Status st = InstallUserChrome(manifest_, "linux", Variant(), dir_ / "other");
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().text(), "while writing: open " + (dir_ / "other/chrome/userChrome.css") +
                                   ": no such file or directory");
}

}  // namespace
}  // namespace velum
