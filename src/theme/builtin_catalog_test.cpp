/*
 * Checks how user entries and built-in ones combine, and that the entries compiled into the
 * program are usable. The fixture's tests write manifests into a temporary themes folder and load
 * them together with a small made-up built-in list, either whole or by name, then compare what
 * lookups give. The last two tests go over the program's real entries instead, so they also check
 * the catalog's data.
 */
#include "theme/builtin_catalog.h"

#include <cctype>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fs.h"
#include "support/testing.h"
#include "theme/manifest_load.h"

namespace velum {
namespace {

using ::testing::HasSubstr;
using testing::ScopedEnv;
using testing::TempDir;

// The order of the members matters: `dir_` comes first because `home_` and `folder_` are
// initialised from its path, and it is destroyed last. "Nord" has a capital and no name field on
// purpose, to tell the catalog key from the normalised name and from the manifest's own name.
class BuiltInCatalogTest : public ::testing::Test {
 protected:
  TempDir dir_;
  ScopedEnv home_{"HOME", dir_.path()};
  ScopedEnv host_{"VELUM_GIT_HOST", ""};
  std::string folder_ = dir_ / "themes";
  const std::vector<BuiltInEntry> builtIns_ = {
      {"lepton", "name: lepton\ndescription: |\n  A Photon look.\ndownload: https://x/lepton\n"},
      {"Nord", "download: https://x/nord-builtin\n"},
      {"webext", "name: webext\nunsupported: it is a browser extension\n"},
  };
};

TEST_F(BuiltInCatalogTest, UserEntriesHideBuiltInOnesOfTheSameName) {
  testing::WriteTextFile(dir_ / "themes/nord.yaml", "name: nord\ndownload: https://x/mine\n");
  testing::WriteTextFile(dir_ / "themes/own.yml", "name: own\n");
  auto store = LoadCatalogWith(folder_, builtIns_);
  ASSERT_TRUE(store.ok()) << store.error().text();
  std::vector<std::string> keys;
  for (const auto& [key, m] : store->entries) keys.push_back(key);
  // The user's "nord" stands in place of "Nord", which would have sorted before "lepton", as
  // capitals come first in byte order.
  EXPECT_THAT(keys, ::testing::ElementsAre("lepton", "nord", "own", "webext"));
  EXPECT_EQ(store->builtIn, (std::set<std::string>{"lepton", "webext"}));
  EXPECT_EQ(store->Lookup("NORD")->DownloadAt, "https://x/mine");
  EXPECT_EQ(store->Lookup("Lepton")->Description, "A Photon look.\n");
  EXPECT_EQ(store->Lookup("webext")->Unsupported, "it is a browser extension");
  // Suggestions see the built-in entries too.
  auto near = store->Lookup("lepon");
  ASSERT_FALSE(near.ok());
  // One edit over six bytes scores (6 - 1) / 6, about 0.83, which passes the 0.75 threshold for a
  // suggestion.
  EXPECT_THAT(near.error().text(), HasSubstr("did you mean lepton?"));
}

TEST_F(BuiltInCatalogTest, LookingUpOneEntryFindsWhatTheWholeCatalogFinds) {
  testing::WriteTextFile(dir_ / "themes/nord.yaml", "name: nord\ndownload: https://x/mine\n");
  testing::WriteTextFile(dir_ / "themes/own.yml", "name: own\n");
  // Hides the built-in "webext" although the case differs, so its unsupported mark must be gone in
  // both stores.
  testing::WriteTextFile(dir_ / "themes/Webext.yaml", "name: mine too\n");
  std::vector<BuiltInEntry> builtIns = builtIns_;
  // Two built-in names that look up alike: the first in key order answers.
  builtIns.push_back({"-zeta", "download: https://x/zeta-dash\n"});
  // Both become "zeta" when normalised and both are added; "-" sorts before "Z", so "-zeta" must
  // answer in both stores.
  builtIns.push_back({"Zeta", "download: https://x/zeta\n"});
  auto whole = LoadCatalogWith(folder_, builtIns);
  ASSERT_TRUE(whole.ok()) << whole.error().text();
  for (const char* name : {"nord", "NORD", "lepton", " Lepton.", "own", "webext", "WEBEXT", "zeta",
                           "lepon", "nothing-like-it", ""}) {
    auto named = LoadCatalogNamed(folder_, {name}, builtIns);
    ASSERT_TRUE(named.ok()) << named.error().text();
    auto one = named->Lookup(name);
    auto all = whole->Lookup(name);
    // Only success is compared, not the error text: for "lepon" the whole catalog suggests
    // "lepton", while the named one has no entries to suggest from.
    ASSERT_EQ(one.ok(), all.ok()) << name;
    if (all.ok()) {
      EXPECT_EQ(Sprintf("%#v", one->DownloadAt), Sprintf("%#v", all->DownloadAt)) << name;
      EXPECT_EQ(one->Raw, all->Raw) << name;
      EXPECT_EQ(one->Unsupported, all->Unsupported) << name;
    }
  }
}

TEST_F(BuiltInCatalogTest, AnEmptyUserFolderGivesTheBuiltInEntries) {
  ASSERT_TRUE(MakeDirs(folder_, 0777).ok());
  auto store = LoadCatalogWith(folder_, builtIns_);
  ASSERT_TRUE(store.ok()) << store.error().text();
  EXPECT_EQ(store->entries.size(), 3u);
  // The key comes from the entry's name, not from the manifest, which has no name field here.
  EXPECT_EQ(store->entries.at("Nord").Name(), "");
  // A missing one is an error, as for the user's catalog alone.
  EXPECT_FALSE(LoadCatalogWith(dir_ / "nothing", builtIns_).ok());
}

TEST_F(BuiltInCatalogTest, ABrokenEntryIsNamed) {
  ASSERT_TRUE(MakeDirs(folder_, 0777).ok());
  // One built-in entry that doesn't parse fails the whole load, and the label given to the parser
  // says which one it was.
  auto store = LoadCatalogWith(folder_, {{"bad", "assets: text\n"}});
  ASSERT_FALSE(store.ok());
  EXPECT_THAT(store.error().text(), HasSubstr("while parsing manifest built-in catalog entry bad"));
}

TEST_F(BuiltInCatalogTest, ANamedLoadFindsWhatTheFullCatalogFinds) {
  testing::WriteTextFile(dir_ / "themes/nord.yaml", "name: nord\ndownload: https://x/mine\n");
  testing::WriteTextFile(dir_ / "themes/own.yml", "name: own\n");
  auto full = LoadCatalogWith(folder_, builtIns_);
  ASSERT_TRUE(full.ok()) << full.error().text();
  for (const std::string name : {"NORD", " Lepton.", "webext", "own", "nord"}) {
    auto named = LoadCatalogNamed(folder_, {name}, builtIns_);
    ASSERT_TRUE(named.ok()) << name << ": " << named.error().text();
    // Entries that weren't asked for must be left out, not merely outranked.
    EXPECT_EQ(named->entries.size(), 1u) << name;
    auto found = named->Lookup(name);
    ASSERT_TRUE(found.ok()) << name << ": " << found.error().text();
    EXPECT_EQ(found->DownloadAt, full->Lookup(name)->DownloadAt) << name;
    EXPECT_EQ(found->Name(), full->Lookup(name)->Name()) << name;
    // One for "lepton" and "webext", none for "own" and the user's "nord". The lookup above
    // succeeded, so there is a first entry to read.
    EXPECT_EQ(named->builtIn.size(),
              full->builtIn.contains(named->entries.begin()->first) ? 1u : 0u)
        << name;
  }
  // Loading by name takes exact normalised names only; a near miss gives an empty store, and the
  // error is left to Lookup.
  auto none = LoadCatalogNamed(folder_, {"lepon"}, builtIns_);
  ASSERT_TRUE(none.ok()) << none.error().text();
  EXPECT_TRUE(none->entries.empty());
}

TEST_F(BuiltInCatalogTest, ANamedLoadReadsOnlyTheNamedEntries) {
  // This doesn't parse, so the load below succeeds only if the file is passed over by its name
  // before it is read.
  testing::WriteTextFile(dir_ / "themes/broken.yaml", "assets: text\n");
  testing::WriteTextFile(dir_ / "themes/own.yaml", "name: own\n");
  auto named = LoadCatalogNamed(folder_, {"own", "lepton"}, builtIns_);
  ASSERT_TRUE(named.ok()) << named.error().text();
  EXPECT_EQ(named->entries.size(), 2u);
  // The broken entry is still an error when it is the one asked for.
  auto broken = LoadCatalogNamed(folder_, {"broken"}, builtIns_);
  ASSERT_FALSE(broken.ok());
  EXPECT_THAT(broken.error().text(), HasSubstr("broken.yaml"));
  // Naming the entries doesn't excuse a missing folder.
  EXPECT_FALSE(LoadCatalogNamed(dir_ / "nothing", {"own"}, builtIns_).ok());
}

TEST(BuiltInCatalog, EveryEntryIsFoundAtItsAddress) {
  TempDir dir;
  ScopedEnv home("HOME", dir.path());
  size_t withAddress = 0;
  for (const BuiltInEntry& entry : BuiltInCatalogEntries()) {
    ManifestLoad loaded = LoadManifestText(std::string(entry.text), std::string(entry.name));
    const std::string& address = loaded.manifest.DownloadAt;
    if (address.empty()) continue;
    ++withAddress;
    // Upper case with ".git" added, and a trailing "/", are the differences that the comparison is
    // meant to ignore.
    std::string shouted = address;
    for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& typed : {address, shouted + ".git", address + "/"}) {
      bool found = false;
      // Other entries may match the same address, so it is enough that this one is among them.
      for (const BuiltInEntry& at : BuiltInEntriesAt(typed)) found |= at.name == entry.name;
      EXPECT_TRUE(found) << entry.name << " at " << typed;
    }
  }
  // Keeps the loop from passing without having checked anything: at least one built-in entry must
  // have a download address.
  EXPECT_GT(withAddress, 0u);
  EXPECT_TRUE(BuiltInEntriesAt("https://nowhere.test/none/of-them").empty());
}

TEST(BuiltInCatalog, EveryEntryOfTheProgramLoads) {
  TempDir dir;
  ScopedEnv home("HOME", dir.path());
  for (const BuiltInEntry& entry : BuiltInCatalogEntries()) {
    EXPECT_EQ(entry.name.find('/'), std::string_view::npos);
    ManifestLoad loaded = LoadManifestText(std::string(entry.text), std::string(entry.name));
    // The message is evaluated only when the check fails, that is, when there is an error to read.
    EXPECT_FALSE(loaded.error) << entry.name << ": " << loaded.error->text();
    // Installing without a terminal needs a variant to take when none is
    // given.
    if (!loaded.manifest.Variants.empty()) {
      EXPECT_NE(loaded.manifest.DefaultVariant, "") << entry.name << " names no default variant";
    }
  }
}

}  // namespace
}  // namespace velum
