#include "install/installed_options.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/testing.h"

namespace velum {
namespace {

using testing::TempDir;
using testing::WriteTextFile;

std::vector<std::string> names(const InstalledOptions& installed) {
  std::vector<std::string> out;
  for (const auto& option : installed.options) out.push_back(option.name);
  return out;
}

TEST(InstalledOptions, FollowsImportsInsideTheChromeFolder) {
  TempDir profile;
  TempDir outside;
  WriteTextFile(outside / "evil.css", "@media -moz-pref(\"o.outside\") {}");
  WriteTextFile(profile / "chrome/userChrome.css",
                "@import url(\"css/a.css\");\n@import 'css/a.css';\n@import \"../elsewhere.css\";\n"
                "@import url(chrome://global/skin/x.css);\n@import \"" +
                    (outside / "evil.css") +
                    "\";\n@import \"link.css\";\n"
                    "@media -moz-pref(\"t.root\") {}");
  WriteTextFile(profile / "chrome/css/a.css",
                "@import \"b.css\";\n@import \"../userChrome.css\";\n"
                "@media -moz-pref(\"t.a\", \"x\") {}");
  WriteTextFile(profile / "chrome/css/b.css", "@supports -moz-bool-pref(\"t.b\") {}");
  WriteTextFile(profile / "chrome/userContent.css", "@media -moz-pref(\"t.content\") {}");
  WriteTextFile(profile / "elsewhere.css", "@media -moz-pref(\"o.profile\") {}");
  std::filesystem::create_symlink(outside / "evil.css", profile / "chrome/link.css");
  WriteTextFile(profile / "user.js", "user_pref(\"t.a\", \"y\"); // the a\n");

  auto installed = ReadInstalledOptions(profile.path());
  ASSERT_TRUE(installed.ok()) << installed.error().text();
  EXPECT_EQ(names(*installed), (std::vector<std::string>{"t.a", "t.b", "t.content", "t.root"}));
  EXPECT_EQ(installed->stylesheets.size(), 4u);
  const ThemeOption& a = installed->options[0];
  EXPECT_EQ(a.kind, OptionKind::Choice);
  EXPECT_EQ(a.values, (std::vector<std::string>{"y", "x"}));
  EXPECT_EQ(a.description, "the a");
}

TEST(InstalledOptions, AProfileWithoutThemeHasNone) {
  TempDir profile;
  auto installed = ReadInstalledOptions(profile.path());
  ASSERT_TRUE(installed.ok());
  EXPECT_TRUE(installed->options.empty());
  EXPECT_EQ(installed->userJS, "");
}

}  // namespace
}  // namespace velum
