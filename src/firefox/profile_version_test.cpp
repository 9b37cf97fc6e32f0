#include "firefox/profile_version.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velum
