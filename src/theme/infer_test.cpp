#include "theme/infer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "support/testing.h"

namespace velum {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ScopedEnv;
using testing::TempDir;

// Writes a tree: relative path -> content.
void writeTree(const TempDir& dir, const std::map<std::string, std::string>& files) {
  for (const auto& [path, content] : files) testing::WriteTextFile(dir / path, content);
}

TEST(InferLayout, ChoosesTheChromeRootAndUserJS) {
  struct {
    std::string what;
    std::map<std::string, std::string> files;
    std::string chrome, userChrome, userJS;
  } cases[] = {
      {"the shallowest folder wins",
       {{"theme/userChrome.css", ""}, {"theme/extra/userChrome.css", ""}},
       "theme",
       "userChrome.css",
       ""},
      {"the root beats a chrome folder",
       {{"userChrome.css", ""}, {"chrome/userChrome.css", ""}},
       "",
       "userChrome.css",
       ""},
      {"a folder named chrome wins a tie",
       {{"alt/userChrome.css", ""}, {"chrome/userChrome.css", ""}, {"zz/userChrome.css", ""}},
       "chrome",
       "userChrome.css",
       ""},
      {"a chrome folder wins among its siblings",
       {{"theme/alt/userChrome.css", ""}, {"theme/chrome/userChrome.css", ""}},
       "theme/chrome",
       "userChrome.css",
       ""},
      {"the name is compared without case",
       {{"src/USERCHROME.CSS", ""}},
       "src",
       "USERCHROME.CSS",
       ""},
      {"dot folders are ignored",
       {{".github/userChrome.css", ""}, {".old/user.js", ""}, {"a/b/userChrome.css", ""}},
       "a/b",
       "userChrome.css",
       ""},
      {"submodules are ignored",
       {{".gitmodules", "[submodule \"x\"]\n\tpath = lib\n\turl = https://x\n"},
        {"lib/userChrome.css", ""},
        {"other/.git", "gitdir: ../.git/modules/other\n"},
        {"other/userChrome.css", ""},
        {"deep/theme/userChrome.css", ""}},
       "deep/theme",
       "userChrome.css",
       ""},
      {"the shallowest user.js, ties by byte order",
       {{"chrome/userChrome.css", ""}, {"b/user.js", ""}, {"a/user.js", ""}, {"a/b/user.js", ""}},
       "chrome",
       "userChrome.css",
       "a/user.js"},
      {"a user.js at the root",
       {{"chrome/userChrome.css", ""}, {"user.js", ""}, {"chrome/user.js", ""}},
       "chrome",
       "userChrome.css",
       "user.js"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    writeTree(dir, c.files);
    auto layout = InferLayout(dir.path(), "owner/theme");
    ASSERT_TRUE(layout.ok()) << c.what << ": " << layout.error().text();
    EXPECT_TRUE(layout->variants.empty()) << c.what;
    EXPECT_EQ(layout->chrome.folder, c.chrome) << c.what;
    EXPECT_EQ(layout->chrome.userChrome, c.userChrome) << c.what;
    EXPECT_EQ(layout->userJS, c.userJS) << c.what;
  }
}

TEST(InferLayout, TiedFoldersAreVariantsWithTheRootFilesTheyImport) {
  TempDir dir;
  writeTree(dir, {{"Light/userChrome.css", "@import \"base.css\";\n@import url('colors.css');\n"},
                  {"Dark Mode/userChrome.css", "@import url(../base.css);\n"},
                  {"base.css", "@import \"shared.css\";\n"},
                  {"shared.css", ""},
                  {"colors.css", ""},
                  {"unused.css", ""},
                  {"deeper/x/userChrome.css", ""}});
  auto layout = InferLayout(dir.path(), "owner/theme");
  ASSERT_TRUE(layout.ok()) << layout.error().text();
  ASSERT_EQ(layout->variants.size(), 2u);
  EXPECT_EQ(layout->variants[0].folder, "Dark Mode");
  EXPECT_THAT(layout->variants[0].rootFiles, ElementsAre("base.css", "shared.css"));
  EXPECT_EQ(layout->variants[1].folder, "Light");
  EXPECT_THAT(layout->variants[1].rootFiles, ElementsAre("base.css", "colors.css", "shared.css"));
}

TEST(InferLayout, NoUserChromeIsAClearError) {
  TempDir dir;
  writeTree(dir, {{"src/userChrome-a.css", ""}, {".hidden/userChrome.css", ""}});
  auto layout = InferLayout(dir.path(), "https://host/owner/theme");
  ASSERT_FALSE(layout.ok());
  EXPECT_EQ(layout.error().text(),
            "https://host/owner/theme holds no userChrome.css, so velum can't tell which files "
            "make the theme.\n\nIf you are the theme's author: a velum.yaml that names its files "
            "lets velum install it (velum init writes one to start from).");
}

// A pack meant to be imported from the user's own userChrome.css: the error
// says what its README asks for, and advises velum init to authors only.
TEST(InferLayout, ImportPackSaysWhatItsReadmeAsks) {
  const struct {
    std::string readme;
    std::string expected;
  } cases[] = {
      {"# Pack\nAdd this to your userChrome.css:\n\n```css\n@import \"pack/main.css\";\n```\n"
       "Then restart. Use `@import \"pack/main.css\";` only once.\n",
       "o/pack holds no userChrome.css of its own: it is meant to be imported from yours. Its "
       "README asks for this line in the profile's chrome/userChrome.css, with the theme's "
       "files where the line points:\n    @import \"pack/main.css\";\n\nIf you are the theme's "
       "author: a velum.yaml that names its files lets velum install it (velum init writes one "
       "to start from)."},
      {"- `@import url(pack/a.css);`\n- `@import url(pack/b.css);`\n",
       "o/pack holds no userChrome.css of its own: it is meant to be imported from yours. Its "
       "README asks for these lines in the profile's chrome/userChrome.css, with the theme's "
       "files where the lines point:\n    @import url(pack/a.css);\n    @import "
       "url(pack/b.css);\n\nIf you are the theme's author: a velum.yaml that names its files "
       "lets velum install it (velum init writes one to start from)."},
      {"Uses @import rules; see the code.\n",
       "o/pack holds no userChrome.css, so velum can't tell which files make the theme.\n\nIf "
       "you are the theme's author: a velum.yaml that names its files lets velum install it "
       "(velum init writes one to start from)."},
  };
  for (const auto& c : cases) {
    TempDir dir;
    writeTree(dir, {{"README.md", c.readme}, {"main.css", ""}});
    auto layout = InferLayout(dir.path(), "o/pack");
    ASSERT_FALSE(layout.ok());
    EXPECT_EQ(layout.error().text(), c.expected);
  }
}

TEST(InferredManifest, MirrorsTheChromeRootWithoutDotPaths) {
  TempDir dir;
  ScopedEnv home("HOME", dir.path());
  writeTree(dir, {{"theme/chrome/userChrome.css", ""},
                  {"theme/chrome/usercontent.css", ""},
                  {"theme/chrome/img/a.png", ""},
                  {"theme/chrome/parts/.cache/x", ""},
                  {"theme/chrome/parts/p.css", ""},
                  {"theme/chrome/.DS_Store", ""},
                  {"theme/chrome/empty/.keep", ""},
                  {"theme/cfg/user.js", ""},
                  {"theme/.git/config", ""}});
  auto m = InferredManifest(dir / "theme", "https://host.test/owner/My-Theme.git");
  ASSERT_TRUE(m.ok()) << m.error().text();
  EXPECT_EQ(m->Name(), "my-theme");
  EXPECT_EQ(m->DownloadAt, "https://host.test/owner/My-Theme.git");
  EXPECT_EQ(m->UserChrome, "chrome/userChrome.css");
  EXPECT_EQ(m->UserContent, "chrome/usercontent.css");
  EXPECT_EQ(m->UserJS, "cfg/user.js");
  EXPECT_EQ(m->CopyFrom, "chrome");
  EXPECT_THAT(m->Assets, ElementsAre("chrome/img/**", "chrome/parts/p.css", "chrome/userChrome.css",
                                     "chrome/usercontent.css"));
  EXPECT_EQ(
      m->Inferred,
      "No velum.yaml: chrome/ goes into the profile's chrome folder, user.js from cfg/user.js");
}

TEST(InferredManifest, VariantsByFolder) {
  TempDir dir;
  ScopedEnv home("HOME", dir.path());
  writeTree(dir, {{"A/userChrome.css", "@import \"base.css\";"},
                  {"B [x]/userChrome.css", ""},
                  {"base.css", ""}});
  auto m = InferredManifest(dir.path(), dir.path());
  ASSERT_TRUE(m.ok()) << m.error().text();
  EXPECT_THAT(m->AvailableVariants(), ElementsAre("A", "B [x]"));
  EXPECT_EQ(m->CopyFrom, "");
  const Variant& a = m->Variants.at("A");
  EXPECT_EQ(a.UserChrome, "A/userChrome.css");
  EXPECT_THAT(a.Assets, ElementsAre("A/**", "base.css"));
  EXPECT_EQ(a.CopyFrom, "");  // its files stay next to the root file it imports
  EXPECT_THAT(m->Variants.at("B [x]").Assets, ElementsAre("B \\[x\\]/**"));
  EXPECT_EQ(m->Variants.at("B [x]").CopyFrom, "B [x]");
  EXPECT_THAT(m->Inferred, HasSubstr("one variant per folder (A, B [x])"));
}

// Tied folders deeper than the root are variants too: named by their own
// folder names while these differ, else by their paths.
TEST(InferredManifest, VariantsTwoLevelsDeep) {
  TempDir dir;
  ScopedEnv home("HOME", dir.path());
  struct Case {
    std::map<std::string, std::string> files;
    std::vector<std::string> names;
    std::string described;
  } cases[] = {
      {{{"themes/dark/userChrome.css", ""}, {"themes/light/userChrome.css", ""}},
       {"dark", "light"},
       "one variant per folder (dark from themes/dark/, light from themes/light/)"},
      {{{"a/dark/userChrome.css", ""},
        {"b/dark/userChrome.css", ""},
        {"b/lite/userChrome.css", ""}},
       {"a/dark", "b/dark", "b/lite"},
       "one variant per folder (a/dark, b/dark, b/lite)"},
  };
  for (const auto& c : cases) {
    TempDir theme;
    writeTree(theme, c.files);
    auto m = InferredManifest(theme.path(), theme.path());
    ASSERT_TRUE(m.ok()) << m.error().text();
    EXPECT_EQ(m->AvailableVariants(), c.names);
    for (const auto& name : c.names) {
      const Variant& v = m->Variants.at(name);
      EXPECT_EQ(v.Name, name);
      EXPECT_THAT(v.UserChrome, ::testing::EndsWith(name + "/userChrome.css"));
    }
    EXPECT_THAT(m->Inferred, HasSubstr(c.described));
  }
}

// A repository holding several themes side by side, each with a chrome
// folder of its own, offers every one of them: none is chosen by inference.
TEST(InferredManifest, CollectionOfThemesWithChromeFolders) {
  TempDir dir;
  ScopedEnv home("HOME", dir.path());
  struct Case {
    std::map<std::string, std::string> files;
    std::vector<std::string> names;
    std::string described;
  } cases[] = {
      {{{"Windows 7/chrome/userChrome.css", ""},
        {"Simplify XP/chrome/userChrome.css", ""},
        {"Simplify XP/chrome/img/start.png", ""},
        {"Vista/chrome/userChrome.css", ""},
        {"README.md", ""}},
       {"Simplify XP", "Vista", "Windows 7"},
       "one variant per folder (Simplify XP from Simplify XP/chrome/, Vista from Vista/chrome/, "
       "Windows 7 from Windows 7/chrome/)"},
      {{{"Aero/chrome/userChrome.css", ""}, {"Luna/css/userChrome.css", ""}},
       {"Aero", "css"},
       "one variant per folder (Aero from Aero/chrome/, css from Luna/css/)"},
      {{{"a/x/chrome/userChrome.css", ""}, {"b/x/chrome/userChrome.css", ""}},
       {"a/x/chrome", "b/x/chrome"},
       "one variant per folder (a/x/chrome, b/x/chrome)"},
  };
  for (const auto& c : cases) {
    TempDir theme;
    writeTree(theme, c.files);
    auto m = InferredManifest(theme.path(), theme.path());
    ASSERT_TRUE(m.ok()) << m.error().text();
    EXPECT_EQ(m->AvailableVariants(), c.names);
    EXPECT_EQ(m->DefaultVariant, "");
    EXPECT_EQ(m->UserChrome, "");
    EXPECT_THAT(m->Inferred, HasSubstr(c.described));
  }
  TempDir theme;
  writeTree(theme, {{"Simplify XP/chrome/userChrome.css", ""},
                    {"Simplify XP/chrome/img/start.png", ""},
                    {"Vista/chrome/userChrome.css", ""}});
  auto m = InferredManifest(theme.path(), theme.path());
  ASSERT_TRUE(m.ok()) << m.error().text();
  const Variant& xp = m->Variants.at("Simplify XP");
  EXPECT_EQ(xp.UserChrome, "Simplify XP/chrome/userChrome.css");
  EXPECT_EQ(xp.CopyFrom, "Simplify XP/chrome");
  EXPECT_THAT(xp.Assets, ElementsAre("Simplify XP/chrome/**"));
}

TEST(NameFromAddress, LastElementWithoutGit) {
  const std::pair<std::string, std::string> cases[] = {
      {"https://github.com/black7375/Firefox-UI-Fix", "Firefox-UI-Fix"},
      {"git://127.0.0.1:9/aminomancer/uc.css.js", "uc.css.js"},
      {"https://host/o/r.git", "r"},
      {"https://host/o/r/", "r"},
      {"/home/me/themes/nord", "nord"},
  };
  for (const auto& [address, name] : cases) EXPECT_EQ(NameFromAddress(address), name) << address;
}

}  // namespace
}  // namespace velum
