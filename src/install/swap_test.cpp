/*
 * Runs swaps on real folders and compares the whole profile tree afterwards. Fixture prepares the
 * profile and its staged installation, giving each generation its own text ("older", "current",
 * "new"), so a snapshot shows which one ended up where. One test rolls back from several stages;
 * the others commit.
 */
#include "install/swap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "install/staging.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;
namespace fs = std::filesystem;

// A profile with chrome, chrome.bak, user.js and user.js.bak, and a staged
// installation of a new chrome folder and user.js.
struct Fixture {
  TempDir dir;
  // Initialised from dir, so it must stay declared after it.
  std::string profile = dir / "abcd1234.default";
  ProfileSwap swap;

  // Without withOld the profile holds only prefs.js, as a fresh one might; without stagedUserJS
  // the staged installation has a chrome folder alone.
  explicit Fixture(bool withOld = true, bool stagedUserJS = true) {
    // Written in both cases, which also brings the profile folder into being before a temporary
    // folder is made inside it.
    WriteTextFile(profile + "/prefs.js", "");
    if (withOld) {
      WriteTextFile(profile + "/chrome/userChrome.css", "current");
      WriteTextFile(profile + "/chrome.bak/userChrome.css", "older");
      WriteTextFile(profile + "/user.js", "// current");
      WriteTextFile(profile + "/user.js.bak", "// older");
    }
    auto folder = MakeProfileTemporary(profile);
    EXPECT_TRUE(folder.ok());
    swap.staged = {.profile = profile, .folder = *folder};
    WriteTextFile(swap.staged.chrome() + "/userChrome.css", "new");
    if (stagedUserJS) WriteTextFile(swap.staged.userJS(), "// new");
  }
};

TEST(ProfileSwap, RollingBackAtAnyStepRestoresTheProfile) {
  // Listed in order of progress, so that step >= ChromeOut covers the last three.
  enum Step { Nothing, ChromeOut, HookMadeChrome, AllIn };
  for (bool withOld : {true, false}) {
    for (Step step : {Nothing, ChromeOut, HookMadeChrome, AllIn}) {
      Fixture f(withOld);
      auto before = SnapshotTree(f.profile);
      // The staging folder already exists when the snapshot is taken, but rolling back removes it,
      // so its entries must not be expected. Folders have keys ending in a slash.
      before.erase(fs::relative(f.swap.staged.folder, f.profile).string() + "/");
      for (auto it = before.begin(); it != before.end();) {
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns and has
        // no increment of its own.
        it = it->first.starts_with(".velum-tmp-") ? before.erase(it) : std::next(it);
      }
      if (step >= ChromeOut) {
        ASSERT_TRUE(MoveOldChromeOut(f.swap).ok());
      }
      if (step == HookMadeChrome) {
        // The name chrome is free at this point with or without old files, so this creates a new
        // folder there.
        WriteTextFile(f.profile + "/chrome/hook.css", "hook");
        Status in = MoveNewIn(f.swap);
        ASSERT_FALSE(in.ok());
        EXPECT_EQ(in.error().text(), "mkdir " + f.profile + "/chrome: file exists");
      }
      if (step == AllIn) {
        ASSERT_TRUE(MoveNewIn(f.swap).ok());
      }
      // In the Nothing step no flag is set, so only the staging folder may go and the existing
      // chrome must survive.
      ASSERT_TRUE(RollBack(f.swap).ok());
      EXPECT_EQ(SnapshotTree(f.profile), before) << "old " << withOld << ", step " << step;
    }
  }
}

TEST(ProfileSwap, CommittingKeepsOneBackupGeneration) {
  Fixture f;
  ASSERT_TRUE(MoveOldChromeOut(f.swap).ok());
  ASSERT_TRUE(MoveNewIn(f.swap).ok());
  ASSERT_TRUE(Commit(f.swap).ok());
  // The full map also proves absences: both "older" files went with the staging folder, and no
  // temporary entry remains.
  EXPECT_EQ(SnapshotTree(f.profile), (std::map<std::string, std::string>{
                                     {"chrome/", ""},
                                     {"chrome/userChrome.css", "new"},
                                     {"chrome.bak/", ""},
                                     {"chrome.bak/userChrome.css", "current"},
                                     {"prefs.js", ""},
                                     {"user.js", "// new"},
                                     {"user.js.bak", "// current"},
                                 }));
}

TEST(ProfileSwap, WithoutAStagedUserJSTheOldOneIsBackedUp) {
  Fixture f(true, false);
  ASSERT_TRUE(MoveOldChromeOut(f.swap).ok());
  ASSERT_TRUE(MoveNewIn(f.swap).ok());
  ASSERT_TRUE(Commit(f.swap).ok());
  EXPECT_FALSE(PathExists(f.profile + "/user.js"));
  EXPECT_EQ(ReadTextFile(f.profile + "/user.js.bak"), "// current");
}

}  // namespace
}  // namespace velum
