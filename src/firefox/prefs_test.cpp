#include <gtest/gtest.h>

#include "firefox/version.h"
#include "support/testing.h"

namespace velum {
namespace {

using testing::TempDir;
using testing::WriteTextFile;

const char kMstone[] = "browser.startup.homepage_override.mstone";

TEST(ValueOfUserPrefCall, FindsTheLastCallOfAPreference) {
  struct Case {
    std::string prefs;
    std::string want;  // the value, or the error text
    bool ok;
  } cases[] = {
      {"user_pref(\"a.b\", \"91.0\");\n", "91.0", true},
      {"user_pref(\"a.b\", \"90.0\");\nuser_pref(\"x\", 1);\nuser_pref(\"a.b\", \"91.0\");\n",
       "91.0", true},
      {"  \tuser_pref(\"a.b\" ,  \"91.0\"  )  ;  \n", "91.0", true},
      {"user_pref(\"a.b\", \"91.0\")\n", "91.0", true},
      {"user_pref(\"a.b\", \"91.0\");\r\n", "91.0", true},
      {"user_pref(\"a.b\", 91);", "91", true},
      {"user_pref(\"a.b\", 91.5);", "91.5", true},
      {"user_pref(\"a.b\", 91.0);", "91", true},
      {"user_pref(\"a.b\", 1e21);", "1e+21", true},
      {"user_pref(\"a.b\", true);", "true", true},
      {"user_pref(\"a.b\", false);", "false", true},
      {"user_pref(\"a.b\", \"with (parens)\");", "with (parens)", true},
      {"user_pref(\"a.b\", \"caf\\u00e9\");", "café", true},
      {"user_pref(\"a.b\", null);", "null", true},
      {"// user_pref(\"a.b\", \"91.0\");\n", "key \"a.b\" not found", false},
      {"user_pref(\"a.b\", \"91.0\"); // note\n", "key \"a.b\" not found", false},
      {"user_pref(\"a.b\",\n\"91.0\");\n", "key \"a.b\" not found", false},
      {"user_pref(\"a.b\", \"91.0\");\n;\n", "91.0", true},
      // The name is matched literally: a dot is a dot.
      {"user_pref(\"aXb\", \"91.0\");\n", "key \"a.b\" not found", false},
      {"", "key \"a.b\" not found", false},
      {"user_pref(\"a.b\", 91.0.2);", "while intepreting value \"91.0.2\": ", false},
  };
  for (const Case& c : cases) {
    Result<std::string> v = ValueOfUserPrefCall(c.prefs, "a.b");
    ASSERT_EQ(v.ok(), c.ok) << c.prefs;
    if (v.ok()) {
      EXPECT_EQ(*v, c.want) << c.prefs;
    } else {
      EXPECT_TRUE(v.error().text().starts_with(c.want)) << c.prefs << ": " << v.error().text();
    }
  }
}

TEST(ValueOfUserPrefCall, NamesWithExpressionCharactersAreLiteral) {
  EXPECT_EQ(*ValueOfUserPrefCall("user_pref(\"a(b)*\", 3);", "a(b)*"), "3");
  EXPECT_FALSE(ValueOfUserPrefCall("user_pref(\"abbb\", 3);", "ab*").ok());
}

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
