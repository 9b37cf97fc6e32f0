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
  EXPECT_TRUE(has(*linux, "mullvad-browser", JoinPaths("/h", ".mullvad/mullvadbrowser"),
                  JoinPaths("/h", ".cache", "mullvad/mullvadbrowser")));
  EXPECT_TRUE(
      has(*linux, "mullvad-browser",
          JoinPaths("/h",
                    ".var/app/net.mullvad.MullvadBrowser/.mullvad-browser/.mullvad/mullvadbrowser"),
          JoinPaths("/h", ".var/app/net.mullvad.MullvadBrowser/cache/mullvad/mullvadbrowser")));
  // The browsers that follow the XDG base directories, beside their old folder.
  EXPECT_TRUE(has(*linux, "zen", JoinPaths("/h", ".zen"), JoinPaths("/h", ".cache", "zen")));
  EXPECT_TRUE(
      has(*linux, "zen", JoinPaths("/h", ".config", "zen"), JoinPaths("/h", ".cache", "zen")));
  EXPECT_TRUE(has(*linux, "floorp", JoinPaths("/h", ".config", "floorp"),
                  JoinPaths("/h", ".cache", "floorp")));
  EXPECT_FALSE(has(*linux, "librewolf", JoinPaths("/h", ".config", "librewolf"),
                   JoinPaths("/h", ".cache", "librewolf")));
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
    auto moved = BrowserFolders("linux");
    ASSERT_TRUE(moved.ok());
    EXPECT_TRUE(has(*moved, "zen", JoinPaths("/xdg", "zen"), JoinPaths("/h", ".cache", "zen")));
  }
  // Zen's flatpak under its application id of before 2025 too.
  EXPECT_TRUE(has(*linux, "zen", JoinPaths("/h", ".var/app/app.zen_browser.zen/.zen"),
                  JoinPaths("/h", ".var/app/app.zen_browser.zen/cache/zen")));
  EXPECT_TRUE(has(*linux, "zen", JoinPaths("/h", ".var/app/io.github.zen_browser.zen/.zen"),
                  JoinPaths("/h", ".var/app/io.github.zen_browser.zen/cache/zen")));

  auto windows = BrowserFolders("windows");
  ASSERT_TRUE(windows.ok());
  EXPECT_TRUE(has(*windows, "firefox", JoinPaths("/roaming", "Mozilla", "Firefox"),
                  JoinPaths("/local", "Mozilla", "Firefox")));
  EXPECT_TRUE(has(*windows, "zen", JoinPaths("/roaming", "zen"), JoinPaths("/local", "zen")));
  EXPECT_TRUE(has(*windows, "mullvad-browser", JoinPaths("/roaming", "Mullvad", "MullvadBrowser"),
                  JoinPaths("/local", "Mullvad", "MullvadBrowser")));

  // Every browser's folder under %APPDATA%, its local one under %LOCALAPPDATA%.
  struct WindowsFolder {
    std::string browser, first, second;
  } windowsFolders[] = {
      {"firefox", "Mozilla", "Firefox"},
      {"librewolf", "librewolf", ""},
      {"floorp", "Floorp", ""},
      {"waterfox", "Waterfox", ""},
      {"zen", "zen", ""},
      {"mullvad-browser", "Mullvad", "MullvadBrowser"},
  };
  ASSERT_EQ(windows->size(), std::size(windowsFolders));
  for (size_t i = 0; i < windows->size(); ++i) {
    const WindowsFolder& w = windowsFolders[i];
    EXPECT_EQ((*windows)[i].browser, w.browser);
    EXPECT_EQ((*windows)[i].root, JoinPaths("/roaming", w.first, w.second)) << w.browser;
    EXPECT_EQ((*windows)[i].local, JoinPaths("/local", w.first, w.second)) << w.browser;
  }
  {
    // Without APPDATA and LOCALAPPDATA: their usual places in the home folder.
    ScopedEnv noRoaming("APPDATA", "");
    ScopedEnv noLocal("LOCALAPPDATA", "");
    auto usual = BrowserFolders("windows");
    ASSERT_TRUE(usual.ok());
    EXPECT_TRUE(has(*usual, "floorp", JoinPaths("/h", "AppData", "Roaming", "Floorp"),
                    JoinPaths("/h", "AppData", "Local", "Floorp")));
  }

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
