#include "firefox/browsers.h"

#include <gtest/gtest.h>

#include "base/paths.h"
#include "base/text.h"
#include "support/testing.h"

namespace velum {
namespace {

using testing::ScopedEnv;

TEST(BrowsersNamed, TakesIdsAndShownNamesInAnyCase) {
  struct Case {
    std::string list, want, error;
  } cases[] = {
      {"", "", ""},
      {"LibreWolf, zen,librewolf", "librewolf zen", ""},
      {"firefox-nightly,Mullvad Browser", "firefox-nightly mullvad-browser", ""},
      {"librewolfe", "", "unknown browser \"librewolfe\": did you mean librewolf?"},
      {"chrome", "", "unknown browser \"chrome\" (velum knows firefox, "},
  };
  for (const Case& c : cases) {
    auto ids = BrowsersNamed(c.list);
    if (c.error.empty()) {
      ASSERT_TRUE(ids.ok()) << c.list << ": " << ids.error().text();
      EXPECT_EQ(Join(*ids, " "), c.want) << c.list;
    } else {
      ASSERT_FALSE(ids.ok()) << c.list;
      EXPECT_TRUE(ids.error().text().starts_with(c.error)) << ids.error().text();
    }
  }
}

// Where each browser keeps its profiles.ini, on each system.
TEST(BrowserFolders, EachBrowsersUsualPlaces) {
  ScopedEnv home("HOME", "/h");
  ScopedEnv userProfile("USERPROFILE", "/h");
  ScopedEnv config("XDG_CONFIG_HOME", "");
  ScopedEnv cache("XDG_CACHE_HOME", "");
  ScopedEnv roaming("APPDATA", "/roaming");
  ScopedEnv local("LOCALAPPDATA", "/local");
  auto has = [](const std::vector<FirefoxFolder>& folders, const std::string& browser,
                const std::string& root, const std::string& cacheFolder) {
    for (const auto& f : folders) {
      if (f.browser == browser && f.root == root && f.local == cacheFolder) return true;
    }
    return false;
  };
  auto linux = BrowserFolders("linux");
  ASSERT_TRUE(linux.ok());
  EXPECT_EQ(linux->front().root, JoinPaths("/h", ".mozilla", "firefox"));
  EXPECT_TRUE(has(*linux, "librewolf", JoinPaths("/h", ".librewolf"),
                  JoinPaths("/h", ".cache", "librewolf")));
  EXPECT_TRUE(has(*linux, "librewolf",
                  JoinPaths("/h", ".var/app/io.gitlab.librewolf-community/.librewolf"),
                  JoinPaths("/h", ".var/app/io.gitlab.librewolf-community/cache/librewolf")));
  EXPECT_TRUE(has(*linux, "zen", JoinPaths("/h", "snap/zen-browser/common/.zen"),
                  JoinPaths("/h", "snap/zen-browser/common/.cache/zen")));
  EXPECT_TRUE(has(*linux, "floorp", JoinPaths("/h", ".var/app/one.ablaze.floorp/.floorp"),
                  JoinPaths("/h", ".var/app/one.ablaze.floorp/cache/floorp")));
  EXPECT_TRUE(
      has(*linux, "waterfox", JoinPaths("/h", ".waterfox"), JoinPaths("/h", ".cache", "waterfox")));
  EXPECT_TRUE(has(*linux, "mullvad-browser", JoinPaths("/h", ".mullvad-browser"),
                  JoinPaths("/h", ".cache", "mullvad-browser")));

  auto windows = BrowserFolders("windows");
  ASSERT_TRUE(windows.ok());
  EXPECT_TRUE(has(*windows, "firefox", JoinPaths("/roaming", "Mozilla", "Firefox"),
                  JoinPaths("/local", "Mozilla", "Firefox")));
  EXPECT_TRUE(has(*windows, "zen", JoinPaths("/roaming", "zen"), JoinPaths("/local", "zen")));
  EXPECT_TRUE(has(*windows, "mullvad-browser", JoinPaths("/roaming", "Mullvad", "MullvadBrowser"),
                  JoinPaths("/local", "Mullvad", "MullvadBrowser")));

  auto mac = BrowserFolders("macos");
  ASSERT_TRUE(mac.ok());
  bool librewolf = false;
  for (const auto& f : *mac) {
    librewolf =
        librewolf || (f.browser == "librewolf" &&
                      f.root.ends_with(JoinPaths("Library", "Application Support", "LibreWolf")));
  }
  EXPECT_TRUE(librewolf);
  // Developer Edition and Nightly live in Firefox's own folders.
  for (const auto& f : *linux) {
    EXPECT_NE(f.browser, kNightlyId);
    EXPECT_NE(f.browser, kDeveloperEditionId);
  }
}

}  // namespace
}  // namespace velum
