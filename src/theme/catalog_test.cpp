#include "theme/catalog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/paths.h"
#include "base/text.h"
#include "platform/fs.h"
#include "state/dirs.h"
#include "support/testing.h"
#include "theme/version_warning.h"

namespace velum {
namespace {

// A path or message in one spelling, "/"-separated, whatever the system.
std::string Slashes(const std::string& text) {
  return ReplaceAll(text, std::string(1, PathSeparator()), "/");
}

using ::testing::HasSubstr;
using testing::ScopedEnv;
using testing::TempDir;

class CatalogTest : public ::testing::Test {
 protected:
  // Writes catalog files: file name -> manifest text.
  void write(const std::map<std::string, std::string>& files) {
    for (const auto& [name, text] : files) testing::WriteTextFile(dir_ / name, text);
  }
  ThemeStore load() {
    Result<ThemeStore> store = LoadThemeCatalog(dir_.path());
    EXPECT_TRUE(store.ok()) << store.error().text();
    return store.ok() ? *store : ThemeStore{};
  }

  TempDir dir_;
  ScopedEnv home_{"HOME", dir_.path()};
  ScopedEnv host_{"VELUM_GIT_HOST", ""};
  ScopedEnv debug_{"DEBUG", ""};
};

TEST(LookupPreprocess, Normalises) {
  const std::pair<std::string, std::string> cases[] = {
      {"nord", "nord"},
      {"  -_.My Theme._- ", "my theme"},
      {"a-b_c.d", "a-b_c.d"},
      {"ÉCOLE", "école"},
      {"Cafe\u0301", "caf\u00e9"},
      {"ΣΊΣΥΦΟΣ", "σίσυφοσ"},
      {"-._ ", ""},
      {"\tnord", "\tnord"},
  };
  for (const auto& [text, normalised] : cases) {
    EXPECT_EQ(lookupPreprocess(text), normalised) << text;
  }
}

TEST_F(CatalogTest, KeysFromFileNames) {
  write({{"a.b.yml", "name: ab\n"},
         {"x.yaml", "name: from-yaml\n"},
         {"x.yml", "name: from-yml\n"},
         {"README.md", "not a manifest: ["},
         {"y.YAML", "["},
         {"z.json", "["},
         {".yaml", "["},
         {"notes.yaml.txt", "["},
         {"Upper.yaml", "download: https://github.com/o/Other\n"}});
  ThemeStore store = load();
  std::vector<std::string> keys;
  for (const auto& [key, manifest] : store.entries) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Upper", "a.b", "x"}));
  EXPECT_EQ(store.entries.at("x").ExplicitName, "from-yml");
  // Each entry is a loaded manifest: its folder follows its own name.
  EXPECT_EQ(store.entries.at("Upper").DownloadedTo, CacheDir({"other", "_"}));
  EXPECT_EQ(store.entries.at("Upper").CurrentVariantName, "_");
}

TEST_F(CatalogTest, MissingFolderFails) {
  Result<ThemeStore> store = LoadThemeCatalog(dir_ / "nothing");
  ASSERT_FALSE(store.ok());
  EXPECT_TRUE(IsNotFound(store.error()));
}

TEST_F(CatalogTest, OneBadManifestFailsTheWholeCatalog) {
  write({{"a.yaml", "name: a\n"}, {"b.yaml", "assets: x\n"}, {"c.yaml", "name: c\n"}});
  Result<ThemeStore> store = LoadThemeCatalog(dir_.path());
  ASSERT_FALSE(store.ok());
  EXPECT_EQ(Slashes(store.error().text()),
            Slashes("while parsing manifest " + (dir_ / "b.yaml") +
                    ": line 1: cannot unmarshal !!str `x` into []string"));

  TempDir other;
  testing::WriteTextFile(other / "bad.yml", "name: ../up\n");
  store = LoadThemeCatalog(other.path());
  ASSERT_FALSE(store.ok());
  EXPECT_EQ(store.error().text(), "invalid theme name \"../up\"");

  // A folder whose name looks like a manifest is read like one, and fails.
  TempDir third;
  ASSERT_TRUE(MakeDirs(third / "dir.yaml", 0700).ok());
  store = LoadThemeCatalog(third.path());
  ASSERT_FALSE(store.ok());
  EXPECT_THAT(Slashes(store.error().text()),
              HasSubstr(Slashes("while reading manifest " + (third / "dir.yaml"))));
}

struct LookupCase {
  int catalog;  // index into the catalogs below
  const char* query;
  const char* found;  // ExplicitName of the entry found, or nullptr
  const char* error;  // expected error otherwise
};

TEST_F(CatalogTest, Lookup) {
  const std::map<std::string, std::string> catalogs[] = {
      {{"Nord.yaml", "name: nord-theme\n"},
       {"my-theme.yml", "name: my-theme\n"},
       {"materia.yaml", "name: materia\n"},
       {"abcd.yaml", "name: abcd\n"},
       {"caf\u00e9.yaml", "name: cafe-precomposed\n"},
       {"Sche\u0301ma.yaml", "name: schema-decomposed\n"}},
      {{"MyTheme.yaml", "name: MyTheme\n"},
       {"my-theme.yml", "name: my-theme\n"},
       {"\u00e4bc.yaml", "name: umlaut\n"},
       {"wxyz1.yaml", "name: w1\n"},
       {"wxyz2.yaml", "name: w2\n"}},
  };
  std::vector<ThemeStore> stores;
  for (const auto& files : catalogs) {
    TempDir folder;
    for (const auto& [name, text] : files) testing::WriteTextFile(folder / name, text);
    Result<ThemeStore> store = LoadThemeCatalog(folder.path());
    ASSERT_TRUE(store.ok()) << store.error().text();
    stores.push_back(*store);
  }
  const LookupCase cases[] = {
      {0, "nord", "nord-theme", nullptr},
      {0, "NORD", "nord-theme", nullptr},
      {0, "Nord", "nord-theme", nullptr},
      {0, " nord ", "nord-theme", nullptr},
      {0, "-nord-", "nord-theme", nullptr},
      {0, "nord.", "nord-theme", nullptr},
      {0, "_Nord_", "nord-theme", nullptr},
      {0, "cafe\u0301", "cafe-precomposed", nullptr},
      {0, "sch\u00e9ma", "schema-decomposed", nullptr},
      {0, "my theme", nullptr, "theme \"my theme\" not found. did you mean my-theme?"},
      {0, "materai", nullptr, "theme \"materai\" not found"},
      {0, "abce", nullptr, "theme \"abce\" not found. did you mean abcd?"},
      {0, "zzzz", nullptr, "theme \"zzzz\" not found"},
      {0, "", nullptr, "theme \"\" not found"},
      {1, "mytheme", "MyTheme", nullptr},
      {1, "MyThem", nullptr, "theme \"MyThem\" not found. did you mean mytheme?"},
      // Lengths count bytes: "äbc" is four bytes long, one edit away.
      {1, "abc", nullptr, "theme \"abc\" not found. did you mean \u00e4bc?"},
      // Equally close: the first in key order.
      {1, "wxyz3", nullptr, "theme \"wxyz3\" not found. did you mean wxyz1?"},
      // The closest wins over an earlier, farther one (mytheme: 0.78).
      {1, "my-themes", nullptr, "theme \"my-themes\" not found. did you mean my-theme?"},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.query);
    Result<Manifest> found = stores[c.catalog].Lookup(c.query);
    if (c.found) {
      ASSERT_TRUE(found.ok()) << found.error().text();
      EXPECT_EQ(found->ExplicitName, c.found);
    } else {
      ASSERT_FALSE(found.ok());
      EXPECT_EQ(found.error().text(), c.error);
    }
  }
}

TEST_F(CatalogTest, SameNormalisedKeysFindOne) {
  write({{"Foo.yaml", "name: upper\n"}, {"foo.yaml", "name: lower\n"}});
  Result<Manifest> found = load().Lookup("foo");
  ASSERT_TRUE(found.ok());
  EXPECT_THAT(found->ExplicitName, ::testing::AnyOf("upper", "lower"));
}

TEST_F(CatalogTest, EmptyCatalogNeverSuggests) {
  write({{"x.YAML", "name: x\n"}});
  ThemeStore store = load();
  EXPECT_TRUE(store.entries.empty());
  Result<Manifest> found = store.Lookup("x");
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().text(), "theme \"x\" not found");
}

TEST_F(CatalogTest, VersionWarningOnceForTheCatalog) {
  write({{"a.yaml", "velum: 1\n"}, {"b.yaml", "velum: 1\n"}, {"c.yaml", "velum: 2\n"}});
  ResetManifestVersionWarningForTesting();
  testing::CaptureOutput out;
  ThemeStore store = load();
  EXPECT_FALSE(store.Lookup("zzz").ok());
  std::string text = out.Stdout();
  EXPECT_THAT(text, HasSubstr("but you are using a theme made for velum 1.X.X."));
  EXPECT_EQ(text.find("is installed"), text.rfind("is installed"));
  ResetManifestVersionWarningForTesting();
}

// An address finds the entry that downloads from it (spelt with or without
// ".git", a final "/" or capitals), on the same branch only.
TEST_F(CatalogTest, EntryAtAnAddress) {
  write({{"elementary.yaml", "download: https://github.com/Zonnev/elementaryos-firefox-theme\n"},
         {"lepton-photon.yaml", "download: https://github.com/b/Fx\nbranch: photon\n"},
         {"lepton.yaml", "download: https://github.com/b/Fx\n"}});
  ThemeStore store = load();
  const struct {
    std::string address, branch, key;
  } cases[] = {
      {"https://github.com/Zonnev/elementaryos-firefox-theme", "", "elementary"},
      {"https://github.com/zonnev/ElementaryOS-Firefox-Theme.git/", "", "elementary"},
      {"https://github.com/b/Fx", "", "lepton"},
      {"https://github.com/b/Fx", "photon", "lepton-photon"},
      {"https://github.com/b/Fx", "proton", ""},
      {"https://github.com/b/Fx2", "", ""},
      {"https://github.com/Zonnev", "", ""},
  };
  for (const auto& c : cases) {
    auto found = store.AtAddress(c.address, c.branch);
    EXPECT_EQ(found ? found->first : "", c.key) << c.address << " " << c.branch;
  }
}

}  // namespace
}  // namespace velum
