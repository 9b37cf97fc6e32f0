#include "install/originals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;
namespace fs = std::filesystem;

// What an installation does to the profile's entries: the theme's chrome
// and user.js come in, the old ones become the backups.
void installTheme(const std::string& p, const std::string& name) {
  fs::remove_all(p + "/chrome.bak");
  if (fs::exists(p + "/chrome")) fs::rename(p + "/chrome", p + "/chrome.bak");
  fs::remove_all(p + "/user.js.bak");
  if (fs::exists(p + "/user.js")) fs::rename(p + "/user.js", p + "/user.js.bak");
  WriteTextFile(p + "/chrome/userChrome.css", name);
  WriteTextFile(p + "/user.js", "// " + name);
}

Status restore(const std::string& p) {
  if (Status s = PutOriginalsBack(p); !s.ok()) return s;
  return FinishPuttingBack(p);
}

TEST(KeptOriginals, KeptAsOneUnitAndPutBackExactly) {
  struct Case {
    std::string name;
    bool chrome, userJS, backups;
  } cases[] = {
      {"everything", true, true, true},     {"no backups of the user's", true, true, false},
      {"only backups", false, false, true}, {"only chrome", true, false, false},
      {"nothing", false, false, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string p = dir / "abcd1234.default";
    WriteTextFile(p + "/prefs.js", "");
    if (c.chrome) {
      WriteTextFile(p + "/chrome/userChrome.css", "mine");
      WriteTextFile(p + "/chrome/sub/a.png", "png");
      fs::create_symlink("sub/a.png", p + "/chrome/link.png");
    }
    if (c.userJS) WriteTextFile(p + "/user.js", "// mine");
    if (c.backups) {
      WriteTextFile(p + "/chrome.bak/userChrome.css", "my older");
      WriteTextFile(p + "/user.js.bak", "// my older");
    }
    auto before = SnapshotTree(p);

    auto kept = KeepOriginals(p);
    ASSERT_TRUE(kept.ok()) << c.name << ": " << kept.error().text();
    EXPECT_TRUE(kept->made) << c.name;
    EXPECT_EQ(PathExists(p + "/before-velum/user.js"), c.userJS) << c.name;
    EXPECT_EQ(PathExists(p + "/before-velum/chrome.bak/userChrome.css"), c.backups) << c.name;
    installTheme(p, "a");
    installTheme(p, "b");
    // Keeping again changes nothing.
    auto again = KeepOriginals(p);
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again->made) << c.name;

    ASSERT_TRUE(restore(p).ok()) << c.name;
    auto after = SnapshotTree(p);
    for (const auto& [rel, content] : before)
      EXPECT_EQ(after[rel], content) << c.name << " " << rel;
    // The last theme is the backup where the user had none.
    if (!c.backups) {
      EXPECT_EQ(after["chrome.bak/userChrome.css"], "b") << c.name;
      EXPECT_EQ(after["user.js.bak"], "// b") << c.name;
    }
    EXPECT_FALSE(HasKeptOriginals(p)) << c.name;
    for (const auto& [rel, content] : after) {
      EXPECT_TRUE(before.contains(rel) || rel.starts_with("chrome.bak") ||
                  rel.starts_with("user.js.bak"))
          << c.name << ": " << rel << " is left over";
    }

    // Once the originals are back, putting back again changes nothing.
    ASSERT_TRUE(restore(p).ok()) << c.name;
    EXPECT_EQ(SnapshotTree(p), after) << c.name;
  }
}

TEST(KeptOriginals, NothingKeptLeavesTheProfileAsItIs) {
  TempDir dir;
  std::string p = dir / "abcd1234.default";
  WriteTextFile(p + "/chrome/userChrome.css", "mine");
  WriteTextFile(p + "/user.js", "// mine");
  auto before = SnapshotTree(p);
  ASSERT_TRUE(restore(p).ok());
  EXPECT_EQ(SnapshotTree(p), before);
}

// A putting back stopped after any of its steps is finished by the next
// attempt, or by the next installation's keeping, with the same result.
TEST(KeptOriginals, AStoppedPuttingBackIsFinished) {
  for (bool byInstall : {false, true}) {
    TempDir dir;
    std::string p = dir / "abcd1234.default";
    WriteTextFile(p + "/chrome/userChrome.css", "mine");
    WriteTextFile(p + "/chrome.bak/userChrome.css", "my older");
    WriteTextFile(p + "/user.js", "// mine");
    ASSERT_TRUE(KeepOriginals(p).ok());
    installTheme(p, "a");
    // As a putting back leaves the profile when stopped after the
    // set-aside and one kept entry brought back.
    fs::create_directory(p + "/velum-theme.set-aside");
    fs::rename(p + "/chrome", p + "/velum-theme.set-aside/chrome");
    fs::rename(p + "/chrome.bak", p + "/velum-theme.set-aside/chrome.bak");
    fs::rename(p + "/user.js", p + "/velum-theme.set-aside/user.js");
    fs::rename(p + "/user.js.bak", p + "/velum-theme.set-aside/user.js.bak");
    fs::rename(p + "/before-velum", p + "/before-velum.putting-back");
    fs::rename(p + "/before-velum.putting-back/chrome", p + "/chrome");
    ASSERT_TRUE(HasKeptOriginals(p));

    if (byInstall) {
      auto kept = KeepOriginals(p);
      ASSERT_TRUE(kept.ok()) << kept.error().text();
      EXPECT_TRUE(kept->made);
      EXPECT_EQ(ReadTextFile(p + "/before-velum/user.js"), "// mine");
      EXPECT_EQ(ReadTextFile(p + "/before-velum/chrome/userChrome.css"), "mine");
      EXPECT_EQ(ReadTextFile(p + "/before-velum/chrome.bak/userChrome.css"), "my older");
    } else {
      ASSERT_TRUE(restore(p).ok());
      EXPECT_FALSE(HasKeptOriginals(p));
    }
    EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "mine");
    EXPECT_EQ(ReadTextFile(p + "/chrome.bak/userChrome.css"), "my older");
    EXPECT_EQ(ReadTextFile(p + "/user.js"), "// mine");
    EXPECT_EQ(ReadTextFile(p + "/user.js.bak"), "// a");
    EXPECT_FALSE(PathExists(p + "/velum-theme.set-aside"));
    EXPECT_FALSE(PathExists(p + "/before-velum.putting-back"));
  }
}

TEST(KeptOriginals, CopiesOfAnOlderVelumArePutBack) {
  TempDir dir;
  std::string p = dir / "abcd1234.default";
  WriteTextFile(p + "/chrome.before-velum/userChrome.css", "mine");
  WriteTextFile(p + "/user.js.before-velum", "// mine");
  WriteTextFile(p + "/chrome/userChrome.css", "theme");
  WriteTextFile(p + "/user.js", "// theme");
  ASSERT_TRUE(HasKeptOriginals(p));
  auto kept = KeepOriginals(p);
  ASSERT_TRUE(kept.ok());
  EXPECT_FALSE(kept->made);
  ASSERT_TRUE(restore(p).ok());
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "mine");
  EXPECT_EQ(ReadTextFile(p + "/user.js"), "// mine");
  EXPECT_EQ(ReadTextFile(p + "/chrome.bak/userChrome.css"), "theme");
  EXPECT_FALSE(PathExists(p + "/chrome.before-velum"));
  EXPECT_FALSE(HasKeptOriginals(p));
}

TEST(KeptOriginals, DroppingRemovesOnlyWhatWasMade) {
  TempDir dir;
  std::string p = dir / "abcd1234.default";
  WriteTextFile(p + "/chrome/userChrome.css", "mine");
  auto kept = KeepOriginals(p);
  ASSERT_TRUE(kept.ok());
  ASSERT_TRUE(DropKeptOriginals(p, KeptOriginals{}).ok());
  EXPECT_TRUE(PathExists(p + "/before-velum/chrome/userChrome.css"));
  ASSERT_TRUE(DropKeptOriginals(p, *kept).ok());
  EXPECT_FALSE(PathExists(p + "/before-velum"));
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "mine");
}

TEST(KeptOriginals, FinishingNeverRemovesAKeptEntry) {
  TempDir dir;
  std::string p = dir / "abcd1234.default";
  WriteTextFile(p + "/before-velum.putting-back/user.js", "// mine");
  EXPECT_FALSE(FinishPuttingBack(p).ok());
  EXPECT_EQ(ReadTextFile(p + "/before-velum.putting-back/user.js"), "// mine");
}

}  // namespace
}  // namespace velum
