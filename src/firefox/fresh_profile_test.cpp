#include "firefox/fresh_profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "firefox/prefs.h"
#include "support/testing.h"

namespace velum {
namespace {

using testing::TempDir;
using testing::WriteTextFile;

TEST(FreshProfile, InstalledFirefoxVersion) {
  struct Case {
    std::string output;
    std::string version;  // empty: an error
  };
  const Case cases[] = {
      {"Mozilla Firefox 128.0", "128.0"},
      {"Mozilla Firefox 128.5.1esr", "128.5.1"},
      {"Mozilla Firefox 135.0b3\n", "135.0"},
      {"Mozilla Firefox\n", ""},
  };
  TempDir dir;
  for (const auto& c : cases) {
    std::string program = dir / "firefox";
    WriteTextFile(program, "#!/bin/sh\nprintf '%s\\n' '" + c.output + "'\n");
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    auto version = InstalledFirefoxVersion(program);
    if (c.version.empty()) {
      EXPECT_FALSE(version.ok()) << c.output;
    } else {
      ASSERT_TRUE(version.ok()) << version.error().text();
      EXPECT_EQ(*version, c.version);
    }
  }
  auto failing = InstalledFirefoxVersion(dir / "missing");
  ASSERT_FALSE(failing.ok());
}

TEST(FreshProfile, PrefsLetFirefoxReadTheStylesheetsAndKnowItsVersion) {
  std::string prefs = FreshProfilePrefs("128.5.1");
  EXPECT_NE(prefs.find("user_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", true);"),
            std::string::npos);
  auto stylesheets =
      ValueOfUserPrefCall(prefs, "toolkit.legacyUserProfileCustomizations.stylesheets");
  ASSERT_TRUE(stylesheets.ok());
  EXPECT_EQ(*stylesheets, "true");
  // Install hooks read the profile's version from the same preference.
  auto milestone = ValueOfUserPrefCall(prefs, "browser.startup.homepage_override.mstone");
  ASSERT_TRUE(milestone.ok());
  EXPECT_EQ(*milestone, "128.5.1");

  auto unknown =
      ValueOfUserPrefCall(FreshProfilePrefs(""), "browser.startup.homepage_override.mstone");
  ASSERT_TRUE(unknown.ok());
  EXPECT_EQ(*unknown, "ignore");
}

}  // namespace
}  // namespace velum
