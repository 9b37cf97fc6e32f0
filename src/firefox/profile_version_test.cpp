#include "firefox/profile_version.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/testing.h"

namespace velum {
namespace {

using testing::TempDir;
using testing::WriteTextFile;

const char kMstone[] = "browser.startup.homepage_override.mstone";

TEST(FirefoxVersionOf, ReadsTheVersionFromPrefsJs) {
  struct Case {
    std::string mstone;
    std::string want;  // the version's String, or the error text
  } cases[] = {
      {"\"91.0\"", "91.0"},
      {"\"91\"", "91.x"},
      {"\"153.9.0\"", "153.9"},
      {"\"135.0a1\"", "135.0"},
      {"\"128.5.1esr\"", "128.5"},
      {"\"91.0b5\"", "91.0"},
      {"\"beta\"", R"(while parsing version string "beta": while converting major segment: )"
                   R"(parsing "beta": invalid syntax)"},
      {"\"91.0.2.1\"", R"(while parsing version string "91.0.2.1": while converting minor )"
                       R"(segment: parsing "0.2.1": invalid syntax)"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string path = dir / "abcd1234.default";
    WriteTextFile(path + "/prefs.js", "// Mozilla User Preferences\n\nuser_pref(\"" +
                                          std::string(kMstone) + "\", " + c.mstone + ");\n");
    ProfileVersion v = FirefoxVersionOf(FirefoxProfileFromPath(path));
    EXPECT_EQ(v.error ? v.error->text() : v.version.String(), c.want) << c.mstone;
    if (v.error) {
      EXPECT_EQ(v.version.String(), "0.0");
    }
  }
}

TEST(FirefoxVersionOf, MissingFileOrPreference) {
  TempDir dir;
  std::string path = dir / "abcd1234.default";
  ProfileVersion missing = FirefoxVersionOf(FirefoxProfileFromPath(path));
  ASSERT_TRUE(missing.error.has_value());
  EXPECT_EQ(missing.error->text(),
            "while reading file: open " + path + "/prefs.js: no such file or directory");
  EXPECT_EQ(missing.version.String(), "0.0");

  WriteTextFile(path + "/prefs.js", "user_pref(\"other\", 1);\n");
  ProfileVersion absent = FirefoxVersionOf(FirefoxProfileFromPath(path));
  ASSERT_TRUE(absent.error.has_value());
  EXPECT_EQ(absent.error->text(),
            "while getting value in prefs.js: key \"browser.startup.homepage_override.mstone\" "
            "not found");
}

TEST(FirefoxVersionOf, FallsBackToCompatibilityIniThenLastAppVersion) {
  const std::string mstone =
      "user_pref(\"browser.startup.homepage_override.mstone\", \"140.0\");\n";
  const std::string lastApp = "user_pref(\"extensions.lastAppVersion\", \"128.5.0\");\n";
  const std::string compatibility =
      "[Compatibility]\r\nLastVersion=153.0_20250101000000/20250101000000\r\n"
      "LastOSABI=Linux_x86_64-gcc3\r\n";
  struct Case {
    std::string name;
    std::optional<std::string> prefs, compatibilityIni;
    std::string want;  // the version's String ("unknown" when none)
  } cases[] = {
      {"prefs.js first", mstone + lastApp, compatibility, "140.0"},
      {"headless: compatibility.ini", lastApp, compatibility, "153.0"},
      {"compatibility.ini without prefs.js", std::nullopt, compatibility, "153.0"},
      {"esr build in compatibility.ini", "",
       "[Compatibility]\nLastVersion=128.5.1esr_20241118000000/20241118000000\n", "128.5"},
      {"lastAppVersion last", lastApp, "[Compatibility]\nLastOSABI=x\n", "128.5"},
      {"unreadable LastVersion", lastApp, "[Compatibility]\nLastVersion=soon_1/1\n", "128.5"},
      {"nothing", "user_pref(\"other\", 1);\n", std::nullopt, "unknown"},
      {"no file at all", std::nullopt, std::nullopt, "unknown"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string path = dir / "abcd1234.default";
    std::filesystem::create_directories(path);
    if (c.prefs) WriteTextFile(path + "/prefs.js", *c.prefs);
    if (c.compatibilityIni) WriteTextFile(path + "/compatibility.ini", *c.compatibilityIni);
    ProfileVersion v = FirefoxVersionOf(FirefoxProfileFromPath(path));
    EXPECT_EQ(v.String(), c.want) << c.name;
    EXPECT_EQ(v.error.has_value(), c.want == "unknown") << c.name;
  }
}

// A profile that Firefox 153.9 ESR made and ran only under automation: its
// milestone preference says "ignore", and the version comes from
// extensions.lastAppVersion.
TEST(FirefoxVersionOf, AProfileFirefoxRanHeadless) {
  TempDir dir;
  std::string path = dir / "abcd1234.default";
  WriteTextFile(path + "/prefs.js",
                testing::ReadTextFile("src/firefox/testdata/prefs-firefox-153.9.js"));
  ProfileVersion v = FirefoxVersionOf(FirefoxProfileFromPath(path));
  ASSERT_FALSE(v.error) << v.error->text();
  EXPECT_EQ(v.version.String(), "153.9");
}

// A browser that numbers its own releases (Zen 1.7, Floorp 11) is judged by
// the Firefox it is built on: its own version in compatibility.ini and
// extensions.lastAppVersion is never taken for Firefox's.
TEST(FirefoxVersionOf, ForksWithTheirOwnNumbersGiveTheirGeckoVersion) {
  const std::string compatibility = "[Compatibility]\nLastVersion=1.7.2b_20250101000000/1\n";
  const std::string lastApp = "user_pref(\"extensions.lastAppVersion\", \"1.7.2b\");\n";
  const std::string platform = "user_pref(\"extensions.lastPlatformVersion\", \"133.0.3\");\n";
  struct Case {
    std::string browser, prefs, want;
  } cases[] = {
      {"zen", lastApp + platform, "133.0"},
      {"zen", lastApp, "unknown"},
      {"floorp", "user_pref(\"browser.startup.homepage_override.mstone\", \"128.5.0\");\n",
       "128.5"},
      // LibreWolf numbers as Firefox does, with a packaging suffix.
      {"librewolf", "", "134.0"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string path = dir / "abcd1234.default";
    std::filesystem::create_directories(path);
    WriteTextFile(path + "/prefs.js", c.prefs);
    WriteTextFile(path + "/compatibility.ini", c.browser == "librewolf"
                                                   ? "[Compatibility]\nLastVersion=134.0-1_2025/1\n"
                                                   : compatibility);
    FirefoxProfile profile = FirefoxProfileFromPath(path);
    profile.BrowserId = c.browser;
    EXPECT_EQ(FirefoxVersionOf(profile).String(), c.want) << c.browser << " " << c.prefs;
  }
}

}  // namespace
}  // namespace velum
