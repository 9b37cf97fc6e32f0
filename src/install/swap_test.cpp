#include "install/swap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "install/originals.h"
#include "install/staging.h"
#include "install/sweep.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;
namespace fs = std::filesystem;

std::map<std::string, std::string> snapshot(const std::string& root) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    std::string rel = fs::relative(it->path(), root).string();
    if (it->is_symlink()) {
      out[rel] = "link:" + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      out[rel + "/"] = "";
    } else {
      out[rel] = ReadTextFile(it->path().string());
    }
  }
  return out;
}

// A profile with chrome, chrome.bak, user.js and user.js.bak, and a staged
// installation of a new chrome folder and user.js.
struct Fixture {
  TempDir dir;
  std::string profile = dir / "abcd1234.default";
  ProfileSwap swap;

  explicit Fixture(bool withOld = true, bool stagedUserJS = true) {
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
  enum Step { Nothing, ChromeOut, HookMadeChrome, AllIn };
  for (bool withOld : {true, false}) {
    for (Step step : {Nothing, ChromeOut, HookMadeChrome, AllIn}) {
      Fixture f(withOld);
      auto before = snapshot(f.profile);
      before.erase(fs::relative(f.swap.staged.folder, f.profile).string() + "/");
      for (auto it = before.begin(); it != before.end();) {
        it = it->first.starts_with(".velum-tmp-") ? before.erase(it) : std::next(it);
      }
      if (step >= ChromeOut) {
        ASSERT_TRUE(MoveOldChromeOut(f.swap).ok());
      }
      if (step == HookMadeChrome) {
        WriteTextFile(f.profile + "/chrome/hook.css", "hook");
        Status in = MoveNewIn(f.swap);
        ASSERT_FALSE(in.ok());
        EXPECT_EQ(in.error().text(), "mkdir " + f.profile + "/chrome: file exists");
      }
      if (step == AllIn) {
        ASSERT_TRUE(MoveNewIn(f.swap).ok());
      }
      ASSERT_TRUE(RollBack(f.swap).ok());
      EXPECT_EQ(snapshot(f.profile), before) << "old " << withOld << ", step " << step;
    }
  }
}

TEST(ProfileSwap, CommittingKeepsOneBackupGeneration) {
  Fixture f;
  ASSERT_TRUE(MoveOldChromeOut(f.swap).ok());
  ASSERT_TRUE(MoveNewIn(f.swap).ok());
  ASSERT_TRUE(Commit(f.swap).ok());
  EXPECT_EQ(snapshot(f.profile), (std::map<std::string, std::string>{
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

TEST(KeptOriginals, KeptOnceNeverOverwrittenAndPutBack) {
  TempDir dir;
  std::string p = dir / "abcd1234.default";
  WriteTextFile(p + "/chrome/userChrome.css", "mine");
  WriteTextFile(p + "/chrome/sub/a.png", "png");
  fs::create_symlink("sub/a.png", p + "/chrome/link.png");
  WriteTextFile(p + "/user.js", "// mine");
  auto kept = KeepOriginals(p);
  ASSERT_TRUE(kept.ok()) << kept.error().text();
  EXPECT_TRUE(kept->chrome && kept->userJS);
  EXPECT_EQ(snapshot(p + "/chrome.before-velum"), snapshot(p + "/chrome"));
  EXPECT_EQ(ReadTextFile(p + "/user.js.before-velum"), "// mine");

  // A theme is installed; keeping again changes nothing.
  fs::remove_all(p + "/chrome");
  WriteTextFile(p + "/chrome/userChrome.css", "theme");
  WriteTextFile(p + "/user.js", "// theme");
  kept = KeepOriginals(p);
  ASSERT_TRUE(kept.ok());
  EXPECT_FALSE(kept->chrome || kept->userJS);
  EXPECT_EQ(ReadTextFile(p + "/chrome.before-velum/userChrome.css"), "mine");

  ASSERT_TRUE(PutOriginalsBack(p).ok());
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "mine");
  EXPECT_EQ(fs::read_symlink(p + "/chrome/link.png"), "sub/a.png");
  EXPECT_EQ(ReadTextFile(p + "/user.js"), "// mine");
  EXPECT_EQ(ReadTextFile(p + "/chrome.bak/userChrome.css"), "theme");
  EXPECT_EQ(ReadTextFile(p + "/user.js.bak"), "// theme");
  EXPECT_FALSE(HasKeptOriginals(p));
  for (const auto& [rel, content] : snapshot(p)) EXPECT_FALSE(rel.starts_with(".velum-tmp-"));
}

TEST(KeptOriginals, DroppingRemovesOnlyWhatWasMade) {
  TempDir dir;
  std::string p = dir / "abcd1234.default";
  WriteTextFile(p + "/chrome/userChrome.css", "mine");
  WriteTextFile(p + "/user.js.before-velum", "// kept earlier");
  WriteTextFile(p + "/user.js", "// theme");
  auto kept = KeepOriginals(p);
  ASSERT_TRUE(kept.ok());
  EXPECT_TRUE(kept->chrome);
  EXPECT_FALSE(kept->userJS);
  ASSERT_TRUE(DropKeptOriginals(p, *kept).ok());
  EXPECT_FALSE(PathExists(p + "/chrome.before-velum"));
  EXPECT_EQ(ReadTextFile(p + "/user.js.before-velum"), "// kept earlier");
}

TEST(SweepStale, RemovesOnlyOldEntriesWithThePrefix) {
  TempDir dir;
  WriteTextFile(dir / ".velum-tmp-1/chrome/a.css", "old");
  WriteTextFile(dir / ".velum-tmp-2/chrome/a.css", "young");
  WriteTextFile(dir / "chrome/a.css", "old but not ours");
  auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
  fs::last_write_time(dir / ".velum-tmp-1", old);
  fs::last_write_time(dir / "chrome", old);
  SweepStale(dir.path(), kProfileTemporaryPrefix);
  EXPECT_FALSE(PathExists(dir / ".velum-tmp-1"));
  EXPECT_TRUE(PathExists(dir / ".velum-tmp-2/chrome/a.css"));
  EXPECT_TRUE(PathExists(dir / "chrome/a.css"));
}

}  // namespace
}  // namespace velum
