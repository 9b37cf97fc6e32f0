// Every entry of the built-in catalog installs from the gallery's copy of its
// repository (test data beside the repository, skipped when absent): the
// stylesheets land in the profile's chrome folder and the preferences the
// entry requires in its user.js. An entry with variants installs its default
// from a script, by its name and by its address. An entry marked unsupported
// is refused at once, by its name and by its address.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/git_server.h"
#include "support/testing.h"
#include "theme/manifest.h"
#include "theme/manifest_load.h"
#include "theme/variant.h"

namespace velum {
namespace {

using namespace velum::testing;
namespace fs = std::filesystem;

const char kGitHub[] = "https://github.com/";

std::string catalogDir() {
  return SourceDir() + "/catalog";
}
std::string galleryDir() {
  return SourceDir() + "/../shared/gallery";
}

// The names of the catalog entries, from their file names.
std::vector<std::string> catalogEntries() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(catalogDir(), ec)) {
    if (e.path().extension() == ".yaml") names.push_back(e.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// An entry that velum refuses on purpose (its theme can't work as stylesheets).
bool unsupported(const Manifest& m) {
  return m.Raw.starts_with("unsupported:") || m.Raw.find("\nunsupported:") != std::string::npos;
}

class CatalogGalleryTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (!PathExists(galleryDir())) GTEST_SKIP() << "no theme gallery beside the repository";
    ASSERT_TRUE(git.running());
  }

  // Serves the gallery's bundle of a https://github.com/OWNER/REPO address on
  // the local git daemon under OWNER/REPO.
  void serve(const std::string& address) {
    ASSERT_TRUE(address.starts_with(kGitHub)) << address;
    std::string repo = address.substr(sizeof(kGitHub) - 1);
    std::string bundle = repo;
    std::replace(bundle.begin(), bundle.end(), '/', '+');
    bundle = galleryDir() + "/" + bundle + ".bundle";
    ASSERT_TRUE(PathExists(bundle)) << "no bundle for " << address;
    auto r = RunShell("git clone -q --bare '" + bundle + "' '" + git.root() + "/" + repo + "'");
    ASSERT_EQ(r.status, 0) << r.out;
  }

  // A run whose https://github.com/ addresses reach the local daemon.
  RunOptions run() {
    return {.home = home.path(),
            .env = {{"GIT_CONFIG_COUNT", "1"},
                    {"GIT_CONFIG_KEY_0", "url." + git.Base() + ".insteadOf"},
                    {"GIT_CONFIG_VALUE_0", kGitHub},
                    {"GIT_TERMINAL_PROMPT", "0"}}};
  }

  std::string profile(const std::string& name) {
    std::string path = profiles / name;
    WriteTextFile(path + "/prefs.js", "user_pref(\"extensions.lastAppVersion\", \"128.0\");\n");
    return path;
  }

  GitServer git;
  TempDir home;
  TempDir profiles;
};

TEST_P(CatalogGalleryTest, InstallsFromItsBundle) {
  const std::string name = GetParam();
  auto load = LoadManifest(catalogDir() + "/" + name + ".yaml");
  ASSERT_FALSE(load.error) << load.error->text();
  const Manifest& m = load.manifest;
  EXPECT_EQ(m.Name(), name);
  EXPECT_FALSE(m.Description.empty());
  EXPECT_FALSE(m.Author.empty());
  serve(m.DownloadAt);
  if (unsupported(m)) {
    // Refused at once, by name and by address, before anything is cloned.
    for (const std::string& reference : {name, m.DownloadAt}) {
      auto r = RunVelum({"use", reference, "-p", profile("abcd1234.refused")}, run());
      EXPECT_EQ(r.status, 1) << r.out;
      EXPECT_NE(StripAnsi(r.out).find("can't be installed as a stylesheet theme"),
                std::string::npos)
          << r.out;
      EXPECT_FALSE(PathExists(home.path() + "/.cache/velum/" + name)) << reference;
      EXPECT_FALSE(PathExists(profiles / "abcd1234.refused/chrome"));
    }
    return;
  }

  // An entry with variants is installed once per variant; one without, once.
  std::vector<std::string> variants = m.AvailableVariants();
  if (variants.empty()) variants.push_back("");
  for (const auto& variant : variants) {
    SCOPED_TRACE("variant " + (variant.empty() ? std::string("(none)") : variant));
    std::string p = profile("abcd1234." + (variant.empty() ? std::string("plain") : variant));
    std::vector<std::string> args = {"use", name};
    if (!variant.empty()) args.push_back(variant);
    args.insert(args.end(), {"--profiles", p, "--skip-manifest-source"});
    auto r = RunVelum(args, run());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(StripAnsi(r.out).find("couldn't"), std::string::npos) << r.out;

    Manifest chosen = m;
    if (!variant.empty()) chosen = WithVariant(m, m.Variants.at(variant)).manifest;
    ASSERT_TRUE(PathExists(p + "/chrome/userChrome.css")) << r.out;
    EXPECT_FALSE(ReadTextFile(p + "/chrome/userChrome.css").empty());
    if (!chosen.UserContent.empty()) {
      EXPECT_TRUE(PathExists(p + "/chrome/userContent.css"));
    }
    std::string userJS = ReadTextFile(p + "/user.js");
    for (const auto& [pref, value] : chosen.config) {
      EXPECT_NE(userJS.find("user_pref(\"" + pref + "\", "), std::string::npos)
          << pref << " is missing from user.js";
    }
  }

  // As a script runs it (`velum use NAME -a`, no terminal): an entry with
  // variants installs its default one, the same files as when it is named.
  if (!m.Variants.empty()) {
    TempDir alone;
    std::string p = alone / "abcd1234.script";
    WriteTextFile(p + "/prefs.js", "user_pref(\"extensions.lastAppVersion\", \"128.0\");\n");
    auto r = RunVelum({"use", name, "-a", "--profiles-dir", alone.path()}, run());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(StripAnsi(r.out).find("• Installing the default variant " + m.DefaultVariant),
              std::string::npos)
        << r.out;
    EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"),
              ReadTextFile(profiles / ("abcd1234." + m.DefaultVariant) + "/chrome/userChrome.css"));

    // By the address users know it by, the same: the catalog's default.
    TempDir byAddress;
    std::string q = byAddress / "abcd1234.address";
    WriteTextFile(q + "/prefs.js", "user_pref(\"extensions.lastAppVersion\", \"128.0\");\n");
    auto a = RunVelum({"use", m.DownloadAt, "-a", "--profiles-dir", byAddress.path()}, run());
    ASSERT_EQ(a.status, 0) << a.out << a.err;
    std::string out = StripAnsi(a.out);
    EXPECT_NE(
        out.find("• The catalog knows " + m.DownloadAt + " as " + name + ": its settings apply\n"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("• Installing the default variant " + m.DefaultVariant), std::string::npos)
        << out;
    EXPECT_EQ(ReadTextFile(q + "/chrome/userChrome.css"),
              ReadTextFile(p + "/chrome/userChrome.css"));
    EXPECT_EQ(ReadTextFile(q + "/user.js"), ReadTextFile(p + "/user.js"));
  }
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, CatalogGalleryTest, ::testing::ValuesIn(catalogEntries()),
                         testName);

}  // namespace
}  // namespace velum
