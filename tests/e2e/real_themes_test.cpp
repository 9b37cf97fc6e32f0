// Themes as they are published: references as users paste them, repositories
// without velum.yaml, local folders, the built-in catalog and `velum list`.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "base/text.h"
#include "support/git_server.h"
#include "support/testing.h"
#include "support/velum_terminal.h"
#include "theme/builtin_catalog.h"

namespace velum {
namespace {

using namespace velum::testing;
using ::testing::HasSubstr;

const char* kStylePref =
    "user_pref(\"toolkit.legacyUserProfileCustomizations.stylesheets\", true);";

// Every file below a folder, relative to it, with its content.
std::map<std::string, std::string> snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    std::string rel = std::filesystem::relative(e.path(), root).string();
    files[rel] = e.is_regular_file() ? ReadTextFile(e.path().string()) : "<dir>";
  }
  return files;
}

class RealThemesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(git.running()); }

  std::string profile(const std::string& name) {
    std::string path = profiles / name;
    WriteTextFile(path + "/prefs.js",
                  "user_pref(\"browser.startup.homepage_override.mstone\", \"128.0\");\n");
    return path;
  }
  RunOptions run(const std::string& cwd = "") {
    return {.home = home.path(), .cwd = cwd, .env = {{"VELUM_GIT_HOST", git.Base()}}};
  }

  GitServer git;
  TempDir home;
  TempDir profiles;
};

TEST_F(RealThemesTest, ShorthandOfARepositoryWithoutManifest) {
  git.Commit("my-org/uc.css.js", {{"userChrome.css", "/* root */\n"},
                                  {"icons/a.svg", "<svg/>"},
                                  {".github/workflow.yml", "x"},
                                  {"prefs/user.js", "// theme prefs\n"},
                                  {"README.md", "readme"}});
  std::string p = profile("aaaaaaaa.a");
  auto r = RunVelum({"use", "my-org/uc.css.js", "-p", p}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  std::string out = StripAnsi(r.out);
  EXPECT_THAT(out, HasSubstr("• Downloading the theme\n"
                             "• No velum.yaml: the theme's root folder goes into the profile's "
                             "chrome folder, user.js from prefs/user.js\n"));
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* root */\n");
  EXPECT_EQ(ReadTextFile(p + "/chrome/icons/a.svg"), "<svg/>");
  EXPECT_EQ(ReadTextFile(p + "/chrome/README.md"), "readme");
  EXPECT_FALSE(PathExists(p + "/chrome/.github"));
  EXPECT_FALSE(PathExists(p + "/chrome/.git"));
  EXPECT_EQ(ReadTextFile(p + "/user.js"), std::string("// theme prefs\n\n") + kStylePref);
  EXPECT_EQ(ReadTextFile(home / ".config/velum/currently.yaml"),
            (profiles / "aaaaaaaa.a") + ": my-org/uc.css.js\n");
  EXPECT_TRUE(PathExists(home / ".cache/velum/uc.css.js/_/userChrome.css"));
}

TEST_F(RealThemesTest, BranchAddressThenReapply) {
  git.Commit("owner/Fx-Theme", {{"chrome/userChrome.css", "/* main */\n"}});
  git.Commit("owner/Fx-Theme", {{"chrome/userChrome.css", "/* photon */\n"}}, "photon-style");
  std::string p = profile("aaaaaaaa.a");
  std::string address = git.Url("owner/Fx-Theme") + "/tree/photon-style";
  auto r = RunVelum({"use", address, "-p", p}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(
      StripAnsi(r.out),
      HasSubstr("• No velum.yaml: chrome/ goes into the profile's chrome folder, no user.js\n"));
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* photon */\n");
  EXPECT_EQ(ReadTextFile(home / ".config/velum/currently.yaml"),
            (profiles / "aaaaaaaa.a") + ": " + address + "\n");

  git.Commit("owner/Fx-Theme", {{"chrome/userChrome.css", "/* photon 2 */\n"}}, "photon-style");
  auto again = RunVelum({"reapply", "--profiles-dir", profiles.path()}, run());
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* photon 2 */\n");
}

TEST_F(RealThemesTest, FolderVariantsAndRootImports) {
  git.Commit("o/layouts", {{"Left/userChrome.css", "@import \"base.css\";\n/* left */\n"},
                           {"Right/userChrome.css", "@import \"base.css\";\n/* right */\n"},
                           {"base.css", "/* base */\n"},
                           {"other.css", "/* not imported */\n"}});
  std::string p = profile("aaaaaaaa.a");
  auto r = RunVelum({"use", git.Url("o/layouts"), "Right", "-p", p}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(StripAnsi(r.out), HasSubstr("one variant per folder (Left, Right)"));
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "@import \"base.css\";\n/* right */\n");
  EXPECT_EQ(ReadTextFile(p + "/chrome/base.css"), "/* base */\n");
  EXPECT_FALSE(PathExists(p + "/chrome/other.css"));
}

// A repository holding several themes, each in a chrome folder of its own,
// offers them as variants: named on the command line, chosen at the prompt,
// and without a terminal (and without a default) the run fails naming them.
TEST_F(RealThemesTest, CollectionOfThemesIsOfferedAsVariants) {
  git.Commit("o/collection", {{"Simplify XP/chrome/userChrome.css", "/* xp */\n"},
                              {"Simplify XP/chrome/img/start.png", "png"},
                              {"Vista/chrome/userChrome.css", "/* vista */\n"},
                              {"Windows 7/chrome/userChrome.css", "/* seven */\n"},
                              {"README.md", "ten themes"}});
  const std::string address = git.Url("o/collection");
  profile("aaaaaaaa.a");
  auto script = RunVelum({"use", address, "-a", "--profiles-dir", profiles.path()}, run());
  EXPECT_EQ(script.status, 1) << script.out;
  std::string out = StripAnsi(script.out);
  EXPECT_THAT(out, HasSubstr("one variant per folder (Simplify XP from Simplify XP/chrome/, "
                             "Vista from Vista/chrome/, Windows 7 from Windows 7/chrome/)"));
  EXPECT_THAT(out, HasSubstr("one of Simplify XP, Vista, Windows 7"));
  EXPECT_FALSE(PathExists(profiles / "aaaaaaaa.a/chrome"));

  std::string named = profile("bbbbbbbb.b");
  auto r = RunVelum({"use", address, "Simplify XP", "-p", named}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(named + "/chrome/userChrome.css"), "/* xp */\n");
  EXPECT_EQ(ReadTextFile(named + "/chrome/img/start.png"), "png");

  std::string prompted = profile("cccccccc.c");
  auto t = RunVelumInTerminal({"use", address, "-p", prompted, "--skip-manifest-source"}, run(),
                              {{"Install variant", std::string(kKeyDown) + kKeyEnter}});
  ASSERT_EQ(t.status, 0) << t.stalled << "\n" << t.output;
  EXPECT_EQ(ReadTextFile(prompted + "/chrome/userChrome.css"), "/* vista */\n");
}

// An address that a catalog entry downloads from behaves as the entry's
// name: its default variant and its settings, said in a step line.
TEST_F(RealThemesTest, AddressKnownToTheCatalogTakesTheEntrysSettings) {
  git.Commit("o/styles",
             {{"Light/userChrome.css", "/* light */\n"}, {"Dark/userChrome.css", "/* dark */\n"}});
  const std::string address = git.Url("o/styles");
  std::string p = profile("aaaaaaaa.a");
  auto alone = RunVelum({"use", address, "-a", "--profiles-dir", profiles.path()}, run());
  EXPECT_EQ(alone.status, 1) << alone.out;
  EXPECT_THAT(StripAnsi(alone.out), HasSubstr("one of Dark, Light"));

  WriteTextFile(home / ".config/velum/themes/styles.yaml",
                "name: styles\ndownload: " + address +
                    "\ndefault variant: dark\nvariants:\n"
                    "  dark:\n    userChrome: Dark/userChrome.css\n"
                    "    config:\n      styles.dark: true\n"
                    "  light:\n    userChrome: Light/userChrome.css\n");
  for (const std::string& typed : {address, address + ".git/", std::string("o/styles")}) {
    SCOPED_TRACE(typed);
    auto r = RunVelum({"use", typed, "-a", "--profiles-dir", profiles.path()}, run());
    ASSERT_EQ(r.status, 0) << r.out;
    std::string out = StripAnsi(r.out);
    EXPECT_THAT(out, HasSubstr("• Resolving the theme's name\n"
                               "• The catalog knows " +
                               address));
    EXPECT_THAT(out, HasSubstr(" as styles: its settings apply\n• Downloading the theme\n"));
    EXPECT_THAT(out, HasSubstr("• Installing the default variant dark (the others: light)"));
    EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* dark */\n");
    EXPECT_THAT(ReadTextFile(p + "/user.js"), HasSubstr("user_pref(\"styles.dark\", true);"));
    // Recorded as typed, so that reapply takes the same road.
    std::string record = ReadTextFile(home / ".config/velum/currently.yaml");
    EXPECT_THAT(record, HasSubstr(typed));
    EXPECT_THAT(record, HasSubstr("variant: dark\n"));
  }
}

TEST_F(RealThemesTest, RepositoryWithoutUserChrome) {
  git.Commit("o/sources", {{"src/userChrome-base.css", ""}, {"install.sh", ""}});
  auto r = RunVelum({"get", git.Url("o/sources")}, run());
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(StripAnsi(r.out), HasSubstr(git.Url("o/sources") + " holds no userChrome.css"));
}

// A pack meant to be imported from the user's own userChrome.css: the error
// says what its README asks for, and reads well: bullets only for the
// causes, every line within the width and indented under its bullet.
TEST_F(RealThemesTest, ImportPackSaysWhatItsReadmeAsks) {
  git.Commit("o/pack", {{"README.md",
                         "# Pack\n\nClone it into your profile's chrome folder and add this line "
                         "to userChrome.css:\n\n    @import \"pack/pack.css\";\n"},
                        {"pack.css", "/* pack */\n"}});
  RunOptions options = run();
  options.env["COLUMNS"] = "80";  // the width when the output is no terminal
  auto r = RunVelum({"use", git.Url("o/pack"), "-p", profile("aaaaaaaa.a")}, options);
  EXPECT_EQ(r.status, 1) << r.out;
  std::string out = StripAnsi(r.out);
  EXPECT_THAT(out, HasSubstr("\n        @import \"pack/pack.css\";\n"));
  EXPECT_THAT(out, HasSubstr("If you are the theme's author"));
  EXPECT_THAT(out, ::testing::Not(HasSubstr("write a velum.yaml")));
  const std::string heading = "Woops! An error occured:\n\n";
  ASSERT_NE(out.find(heading), std::string::npos) << out;
  std::string report = out.substr(out.find(heading) + heading.size());
  std::stringstream lines(report);
  std::string line;
  int bullets = 0;
  while (std::getline(lines, line)) {
    EXPECT_LE(DisplayWidth(line), 80u) << line;
    EXPECT_TRUE(line.empty() || line.starts_with("•") || line.starts_with("  ")) << line;
    if (line.find("• ") != std::string::npos) ++bullets;
  }
  EXPECT_EQ(bullets, 2) << report;
}

TEST_F(RealThemesTest, LocalFolderWithAndWithoutManifest) {
  TempDir work;
  WriteTextFile(work / "plain/chrome/userChrome.css", "/* plain */\n");
  WriteTextFile(work / "plain/chrome/img/x.png", "png");
  WriteTextFile(work / "written/velum.yaml", "name: written\nuserChrome: a.css\n");
  WriteTextFile(work / "written/a.css", "/* written */\n");
  auto before = snapshot(work.path());
  std::string p = profile("aaaaaaaa.a");
  std::string q = profile("bbbbbbbb.b");

  auto plain = RunVelum({"use", "./plain", "-p", p}, run(work.path()));
  ASSERT_EQ(plain.status, 0) << plain.out;
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* plain */\n");
  EXPECT_EQ(ReadTextFile(p + "/chrome/img/x.png"), "png");
  auto written = RunVelum({"use", "written", "-p", q}, run(work / "written/.."));
  EXPECT_EQ(written.status, 1);  // a bare name is a catalog name
  written = RunVelum({"use", "./written", "-p", q}, run(work.path()));
  ASSERT_EQ(written.status, 0) << written.out;
  EXPECT_EQ(ReadTextFile(q + "/chrome/userChrome.css"), "/* written */\n");

  EXPECT_EQ(snapshot(work.path()), before);  // used in place, nothing written
  EXPECT_FALSE(PathExists(home / ".cache/velum/plain"));
  std::string recorded = ReadTextFile(home / ".config/velum/currently.yaml");
  EXPECT_THAT(recorded, HasSubstr("aaaaaaaa.a: " + (work / "plain") + "\n"));
  EXPECT_THAT(recorded, HasSubstr("bbbbbbbb.b: " + (work / "written") + "\n"));

  // reapply installs the folder's current content, from anywhere.
  WriteTextFile(work / "plain/chrome/userChrome.css", "/* edited */\n");
  auto again = RunVelum({"reapply", "--profiles-dir", profiles.path()}, run(home.path()));
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* edited */\n");
}

TEST_F(RealThemesTest, InitWritesTheInferredManifest) {
  TempDir work;
  std::string theme = work / "Dusk";
  WriteTextFile(theme + "/chrome/userChrome.css", "/* dusk */\n");
  WriteTextFile(theme + "/chrome/img/a.png", "png");
  WriteTextFile(theme + "/prefs/user.js", "// prefs\n");
  auto r = RunVelum({"init"}, run(theme));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(theme + "/velum.yaml"),
            "velum: 0\n\nname: \"Dusk\"\ndownload: # TODO\n\n"
            "userChrome: \"chrome/userChrome.css\"\nuser.js: \"prefs/user.js\"\n"
            "copy from: \"chrome\"\nassets:\n  - \"chrome/**\"\n");
  // What it wrote installs the theme as the inference would.
  std::string p = profile("aaaaaaaa.a");
  auto used = RunVelum({"use", theme, "-p", p}, run());
  ASSERT_EQ(used.status, 0) << used.out;
  EXPECT_THAT(StripAnsi(used.out), ::testing::Not(HasSubstr("No velum.yaml")));
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* dusk */\n");
  EXPECT_EQ(ReadTextFile(p + "/chrome/img/a.png"), "png");
  EXPECT_EQ(ReadTextFile(p + "/user.js"), std::string("// prefs\n\n") + kStylePref);
}

TEST_F(RealThemesTest, ListShowsTheCatalog) {
  WriteTextFile(home / ".config/velum/themes/dusk.yaml",
                "name: dusk\ndescription: |\n\n  A *calm* theme.\n  More text.\n");
  WriteTextFile(home / ".config/velum/themes/webext.yaml", "unsupported: a browser extension\n");
  auto r = RunVelum({"list"}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  std::string out = StripAnsi(r.out);
  // Names are padded to the longest one, built-in entries included.
  EXPECT_THAT(out, ::testing::ContainsRegex("(^|\n)dusk +\\[yours\\]  A \\*calm\\* theme\\.\n"));
  EXPECT_THAT(out,
              ::testing::ContainsRegex("(^|\n)webext +\\[yours\\]  \\(can't be installed\\)\n"));
  for (const BuiltInEntry& entry : BuiltInCatalogEntries()) {
    EXPECT_THAT(out, HasSubstr(std::string(entry.name) + " ")) << out;
  }
}

TEST_F(RealThemesTest, ListJsonHoldsEveryEntry) {
  WriteTextFile(home / ".config/velum/themes/dusk.yaml",
                "name: Dusk\nby: owl\ndescription: A calm theme.\ndownload: "
                "https://example.com/dusk.git\nfirefox: 115+\ndefault variant: dark\n"
                "variants:\n  dark:\n    description: Dark.\n  light: {}\n");
  WriteTextFile(home / ".config/velum/themes/webext.yaml", "unsupported: a browser extension\n");
  auto r = RunVelum({"list", "--json"}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  auto document = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_FALSE(document.is_discarded()) << r.out;
  std::map<std::string, nlohmann::json> byKey;
  for (const auto& theme : document.at("themes")) byKey[theme.at("key")] = theme;
  const auto& dusk = byKey["dusk"];
  EXPECT_EQ(dusk["name"], "Dusk");
  EXPECT_EQ(dusk["origin"], "yours");
  EXPECT_EQ(dusk["author"], "owl");
  EXPECT_EQ(dusk["description"], "A calm theme.");
  EXPECT_EQ(dusk["download"], "https://example.com/dusk.git");
  EXPECT_EQ(dusk["firefox"], "115+");
  EXPECT_EQ(dusk["default_variant"], "dark");
  EXPECT_EQ(dusk["variants"], nlohmann::json::parse(R"([{"name": "dark", "description": "Dark."},
                                                        {"name": "light", "description": null}])"));
  EXPECT_EQ(dusk["unsupported"], nullptr);
  EXPECT_EQ(byKey["webext"]["unsupported"], "a browser extension");
  for (const BuiltInEntry& entry : BuiltInCatalogEntries()) {
    ASSERT_TRUE(byKey.contains(std::string(entry.name))) << entry.name;
    EXPECT_EQ(byKey[std::string(entry.name)]["origin"], "built in") << entry.name;
  }
}

TEST_F(RealThemesTest, UnsupportedEntryFailsBeforeDownloading) {
  WriteTextFile(home / ".config/velum/themes/webext.yaml",
                "download: " + git.Url("o/nothing") + "\nunsupported: it is a browser extension\n");
  RunOptions options = run();
  options.env["DEBUG"] = "1";
  auto r = RunVelum({"use", "WebExt", "-p", profile("aaaaaaaa.a")}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(StripAnsi(r.out),
              HasSubstr("theme \"WebExt\" can't be installed as a stylesheet theme\n"
                        "[  LOG  ] it is a browser extension\n"));
  EXPECT_THAT(r.out, HasSubstr("typ is bare"));
  EXPECT_THAT(r.out, ::testing::Not(HasSubstr("Cloning")));
}

TEST_F(RealThemesTest, UserEntryShadowsABuiltInOne) {
  const auto& builtIns = BuiltInCatalogEntries();
  if (builtIns.empty()) GTEST_SKIP() << "the program has no built-in catalog entries";
  std::string name(builtIns.front().name);
  git.Commit("o/mine", {{"userChrome.css", "/* mine */\n"}});
  WriteTextFile(home / ".config/velum/themes/" + name + ".yaml",
                "name: mine\ndownload: " + git.Url("o/mine") + "\nuserChrome: userChrome.css\n");
  std::string p = profile("aaaaaaaa.a");
  auto r = RunVelum({"use", name, "-p", p}, run());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), "/* mine */\n");
  auto list = RunVelum({"list"}, run());
  EXPECT_THAT(StripAnsi(list.out), HasSubstr(name + " "));
  EXPECT_THAT(StripAnsi(list.out), HasSubstr("[yours]"));
}

// The public gallery's themes, served by a local daemon under the addresses
// users know them by.
struct GalleryTheme {
  std::string name, repository, branches, userChrome, userJS;
};

std::vector<GalleryTheme> galleryThemes(const std::string& folder) {
  std::vector<GalleryTheme> themes;
  std::ifstream in(folder + "/gallery.tsv");
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream s(line);
    std::string cell;
    while (std::getline(s, cell, '\t')) cells.push_back(cell);
    if (cells.size() >= 5) themes.push_back({cells[0], cells[1], cells[2], cells[3], cells[4]});
  }
  return themes;
}

TEST_F(RealThemesTest, GalleryInstallsByInference) {
  const std::string gallery = SourceDir() + "/../shared/gallery";
  if (!PathExists(gallery + "/gallery.tsv")) GTEST_SKIP() << "no gallery at " << gallery;
  const std::string github = "https://github.com/";
  RunOptions options = run();
  options.env["GIT_CONFIG_COUNT"] = "1";
  options.env["GIT_CONFIG_KEY_0"] = "url." + git.Base() + ".insteadOf";
  options.env["GIT_CONFIG_VALUE_0"] = github;
  for (const GalleryTheme& theme : galleryThemes(gallery)) {
    SCOPED_TRACE(theme.name);
    std::string repo = theme.repository.substr(github.size());
    std::string owner = repo.substr(0, repo.find('/'));
    std::string name = repo.substr(repo.find('/') + 1);
    std::string served = git.root() + "/" + repo;
    ASSERT_EQ(RunShell("git clone -q --bare '" + gallery + "/" + owner + "+" + name + ".bundle' '" +
                       served + "'")
                  .status,
              0);
    std::string p = profile("p" + theme.name + ".x");
    // An address the catalog knows installs as its entry does (see the
    // catalog's gallery test); the daemon's own address shows the inference.
    bool refused = UnsupportedThemeAt(theme.repository).has_value();
    std::vector<std::string> args = {"use", refused ? theme.repository : git.Url(repo), "-p", p};
    std::string folder =
        theme.userChrome == "." || theme.userChrome == ". and chrome" ? "" : theme.userChrome;
    bool variants = theme.userChrome.find("layout folders") != std::string::npos;
    if (variants) {
      args.push_back("Elementary");
      folder = "Elementary";
    }
    auto r = RunVelum(args, options);
    std::string out = StripAnsi(r.out);
    size_t said = out.find("No velum.yaml");
    std::printf("gallery: %-24s %s | %s\n", theme.name.c_str(),
                r.status == 0 && PathExists(p + "/chrome/userChrome.css") ? "installed" : "failed",
                said == std::string::npos ? out.substr(out.rfind("•")).c_str()
                                          : out.substr(said, out.find('\n', said) - said).c_str());
    if (refused) {
      // The built-in catalog knows this theme cannot work as stylesheets.
      EXPECT_EQ(r.status, 1);
      EXPECT_THAT(out, HasSubstr("can't be installed as a stylesheet theme"));
      EXPECT_FALSE(PathExists(p + "/chrome"));
      continue;
    }
    if (theme.userChrome == "-") {
      EXPECT_THAT(out, HasSubstr("holds no userChrome.css"));
      continue;
    }
    ASSERT_EQ(r.status, 0) << out;
    std::string expected = RunShell("git --git-dir='" + served + "' show 'HEAD:" +
                                    (folder.empty() ? "" : folder + "/") + "userChrome.css'")
                               .out;
    EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"), expected);
    if (theme.userJS != "-") {
      std::string js =
          RunShell("git --git-dir='" + served + "' show 'HEAD:" + theme.userJS + "'").out;
      EXPECT_TRUE(ReadTextFile(p + "/user.js").starts_with(js));
    }
    EXPECT_FALSE(PathExists(p + "/chrome/.git"));
  }

  // A branch as the forge's page shows it.
  std::string lepton = git.root() + "/black7375/Firefox-UI-Fix";
  if (PathExists(lepton)) {
    std::string p = profile("branch.x");
    auto r =
        RunVelum({"use", github + "black7375/Firefox-UI-Fix/tree/photon-style", "-p", p}, options);
    ASSERT_EQ(r.status, 0) << StripAnsi(r.out);
    EXPECT_EQ(ReadTextFile(p + "/chrome/userChrome.css"),
              RunShell("git --git-dir='" + lepton + "' show photon-style:userChrome.css").out);
  }

  // The built-in entries for gallery themes download from the same places.
  std::set<std::string> names;
  for (const GalleryTheme& theme : galleryThemes(gallery)) names.insert(theme.name);
  for (const BuiltInEntry& entry : BuiltInCatalogEntries()) {
    if (!names.contains(std::string(entry.name))) continue;
    SCOPED_TRACE(entry.name);
    auto r = RunVelum({"get", std::string(entry.name)}, options);
    std::string out = StripAnsi(r.out);
    if (out.find("can't be installed as a stylesheet theme") == std::string::npos) {
      EXPECT_EQ(r.status, 0) << out;
    }
  }
}

}  // namespace
}  // namespace velum
