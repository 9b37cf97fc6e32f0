#include <cmath>
#include <filesystem>
#include <functional>

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "state/dirs.h"
#include "support/testing.h"
#include "theme/manifest.h"
#include "theme/manifest_load.h"
#include "theme/version_warning.h"

namespace velum {
namespace {

using ::testing::HasSubstr;
using testing::ScopedEnv;
using testing::TempDir;

constexpr const char* kStylesheets = "toolkit.legacyUserProfileCustomizations.stylesheets";

class ManifestLoadTest : public ::testing::Test {
 protected:
  ManifestLoad load(const std::string& yaml) {
    testing::WriteTextFile(path(), yaml);
    return LoadManifest(path());
  }
  // Loads a manifest that must be valid.
  Manifest loadOK(const std::string& yaml) {
    ManifestLoad loaded = load(yaml);
    EXPECT_FALSE(loaded.error.has_value()) << yaml << "\n-> " << loaded.error->text();
    return loaded.manifest;
  }
  std::string path() const { return dir_ / "velum.yaml"; }

  TempDir dir_;
  ScopedEnv home_{"HOME", dir_.path()};
  ScopedEnv host_{"VELUM_GIT_HOST", ""};
  ScopedEnv debug_{"DEBUG", ""};
};

struct FieldCase {
  const char* yaml;
  std::function<void(const Manifest&)> check;
};

TEST_F(ManifestLoadTest, ReadsFields) {
  const FieldCase cases[] = {
      {"",
       [](const Manifest& m) {
         EXPECT_EQ(m.ExplicitName, "");
         EXPECT_EQ(m.VelumVersion, 0);
         EXPECT_TRUE(m.Variants.empty());
         EXPECT_TRUE(m.Assets.empty());
         EXPECT_EQ(m.CurrentVariantName, "_");
         ASSERT_EQ(m.config.size(), 1u);
         EXPECT_EQ(m.config.at(kStylesheets), ConfigValue::Boolean(true));
       }},
      {"# only a comment\n", [](const Manifest& m) { EXPECT_EQ(m.config.size(), 1u); }},
      {"name: Nice\ndescription: A *nice* theme\nby: Ann\nfirefox: 89+\n"
       "download: https://example.org/nice.zip\nbranch: dev\ncommit: abc123\ntag: v1\n"
       "copy from: chrome\nuserChrome: uc.css\nuserContent: ucontent.css\nuser.js: u.js\n"
       "assets: [icons/**, 'img/*.png']\nrun: {before: echo a, after: echo b}\n"
       "message: Done\naddons: [https://addons.example/x]\nos: {windows: win, linux: lin}\n",
       [](const Manifest& m) {
         EXPECT_EQ(m.ExplicitName, "Nice");
         EXPECT_EQ(m.Description, "A *nice* theme");
         EXPECT_EQ(m.Author, "Ann");
         EXPECT_EQ(m.FirefoxVersion, "89+");
         EXPECT_EQ(m.DownloadAt, "https://example.org/nice.zip");
         EXPECT_EQ(m.Branch, "dev");
         EXPECT_EQ(m.Commit, "abc123");
         EXPECT_EQ(m.Tag, "v1");
         EXPECT_EQ(m.CopyFrom, "chrome");
         EXPECT_EQ(m.UserChrome, "uc.css");
         EXPECT_EQ(m.UserContent, "ucontent.css");
         EXPECT_EQ(m.UserJS, "u.js");
         EXPECT_EQ(m.Assets, (std::vector<std::string>{"icons/**", "img/*.png"}));
         EXPECT_EQ(m.Run.Before, "echo a");
         EXPECT_EQ(m.Run.After, "echo b");
         EXPECT_EQ(m.Message, "Done");
         EXPECT_EQ(m.Addons, (std::vector<std::string>{"https://addons.example/x"}));
         EXPECT_EQ(m.OSNames,
                   (std::map<std::string, std::string>{{"windows", "win"}, {"linux", "lin"}}));
       }},
      // Scalars stay as written.
      {"name: 2.0\ndescription: true\nby: 0x10\nfirefox: ~\nmessage: |\n  line one\n  line two\n",
       [](const Manifest& m) {
         EXPECT_EQ(m.ExplicitName, "2.0");
         EXPECT_EQ(m.Description, "true");
         EXPECT_EQ(m.Author, "0x10");
         EXPECT_EQ(m.FirefoxVersion, "");
         EXPECT_EQ(m.Message, "line one\nline two\n");
       }},
      {"velum: 0\n", [](const Manifest& m) { EXPECT_EQ(m.VelumVersion, 0); }},
      {"velum: 0.9\n", [](const Manifest& m) { EXPECT_EQ(m.VelumVersion, 0); }},
      {"velum: -0.5\n", [](const Manifest& m) { EXPECT_EQ(m.VelumVersion, 0); }},
      {"velum:\n", [](const Manifest& m) { EXPECT_EQ(m.VelumVersion, 0); }},
      {"velum: 0x0\n", [](const Manifest& m) { EXPECT_EQ(m.VelumVersion, 0); }},
      // Unknown keys are ignored, whatever their kind.
      {"colour: [1, 2]\nName: Upper\n? [a]\n: b\n",
       [](const Manifest& m) { EXPECT_EQ(m.ExplicitName, ""); }},
      // Null empties a field.
      {"assets:\nrun: ~\nos:\naddons: null\nvariants:\n",
       [](const Manifest& m) {
         EXPECT_TRUE(m.Assets.empty());
         EXPECT_TRUE(m.OSNames.empty());
         EXPECT_TRUE(m.Variants.empty());
       }},
      // An os key with no value stays, empty (the theme does not support it).
      {"os:\n  windows:\n  linux: lin\n",
       [](const Manifest& m) {
         EXPECT_EQ(m.OSNames,
                   (std::map<std::string, std::string>{{"windows", ""}, {"linux", "lin"}}));
       }},
      {"assets: []\nrun:\n  before: 'x'\n  other: y\n",
       [](const Manifest& m) {
         EXPECT_TRUE(m.Assets.empty());
         EXPECT_EQ(m.Run.Before, "x");
         EXPECT_EQ(m.Run.After, "");
       }},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.yaml);
    c.check(loadOK(c.yaml));
  }
}

TEST_F(ManifestLoadTest, KeepsRawText) {
  const std::string yaml = "name: raw # comment\n\n  \n";
  EXPECT_EQ(loadOK(yaml).Raw, yaml);
}

TEST_F(ManifestLoadTest, ConfigStartsWithTheStylesheetPreference) {
  Config only = loadOK("name: a\n").config;
  EXPECT_EQ(only, (Config{{kStylesheets, ConfigValue::Boolean(true)}}));

  Config two = loadOK("config:\n  browser.x: 1\n").config;
  EXPECT_EQ(two.size(), 2u);
  EXPECT_EQ(two.at("browser.x"), ConfigValue::Integer(1));

  EXPECT_TRUE(loadOK("config:\n").config.empty());
  EXPECT_TRUE(loadOK("config: ~\n").config.empty());

  Config off = loadOK(std::string("config:\n  ") + kStylesheets + ": false\n").config;
  EXPECT_EQ(off, (Config{{kStylesheets, ConfigValue::Boolean(false)}}));
}

TEST_F(ManifestLoadTest, ConfigKeepsEachKind) {
  using K = ConfigValue::Kind;
  struct Case {
    const char* value;
    K kind;
    std::string text;
  };
  const Case cases[] = {
      {"dark", K::Text, "dark"},
      {"'3'", K::Text, "3"},
      {"\"true\"", K::Text, "true"},
      {"yes", K::Text, "yes"},
      {"1.2.3", K::Text, "1.2.3"},
      {"0b101", K::Text, "0b101"},
      {"!!str 12", K::Text, "12"},
      {"3", K::Integer, "3"},
      {"-42", K::Integer, "-42"},
      {"+7", K::Integer, "+7"},
      {"0x1F", K::Integer, "0x1F"},
      {"0o17", K::Integer, "0o17"},
      {"1.5", K::Real, "1.5"},
      {"2.0", K::Real, "2.0"},
      {"1e3", K::Real, "1e3"},
      {".5", K::Real, ".5"},
      {"-.inf", K::Real, "-.inf"},
      {".NaN", K::Real, ".NaN"},
      {"99999999999999999999", K::Real, "99999999999999999999"},
      {"!!float 2", K::Real, "2"},
      {"true", K::Boolean, "true"},
      {"False", K::Boolean, "False"},
      {"TRUE", K::Boolean, "TRUE"},
      {"~", K::Null, ""},
      {"null", K::Null, ""},
      {"", K::Null, ""},
      {"[1, a]", K::List, ""},
      {"{a: 1}", K::Mapping, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Manifest m = loadOK(std::string("config:\n  v: ") + c.value + "\n");
    ASSERT_EQ(m.config.count("v"), 1u);
    const ConfigValue& v = m.config.at("v");
    EXPECT_EQ(v.kind, c.kind);
    if (c.kind != K::List && c.kind != K::Mapping) {
      EXPECT_EQ(v.text, c.text);
    }
  }

  Config config = loadOK(
                      "config:\n  i: 0x1F\n  o: 0o17\n  r: 2.0\n  inf: -.inf\n  nan: .nan\n"
                      "  big: 99999999999999999999\n  min: -9223372036854775808\n"
                      "  list: [1, 'a', [true, ~]]\n  map: {b: 1, a: [x]}\n")
                      .config;
  EXPECT_EQ(config.at("i").integer, 31);
  EXPECT_EQ(config.at("o").integer, 15);
  EXPECT_EQ(config.at("r").real, 2.0);
  EXPECT_TRUE(std::isinf(config.at("inf").real) && config.at("inf").real < 0);
  EXPECT_TRUE(std::isnan(config.at("nan").real));
  EXPECT_EQ(config.at("big").real, 1e20);
  EXPECT_EQ(config.at("min").integer, INT64_MIN);
  EXPECT_EQ(
      config.at("list"),
      ConfigValue::List({ConfigValue::Integer(1), ConfigValue::Text("a"),
                         ConfigValue::List({ConfigValue::Boolean(true), ConfigValue::Null()})}));
  // A nested mapping keeps the file's order.
  EXPECT_EQ(config.at("map"),
            ConfigValue::Mapping({{"b", ConfigValue::Integer(1)},
                                  {"a", ConfigValue::List({ConfigValue::Text("x")})}}));
}

TEST_F(ManifestLoadTest, Variants) {
  Manifest m = loadOK(
      "variants:\n"
      "  dark:\n    name: other\n    userChrome: dark.css\n    config: {a: 1}\n"
      "    assets: [d/*]\n    addons: [x]\n    description: Dark\n    run: {after: z}\n"
      "    repository: https://example.org/r\n    branch: b\n    commit: c\n    tag: t\n"
      "    message: m\n    userContent: uc\n    user.js: js\n"
      "  2.0:\n"
      "  plain: {}\n");
  ASSERT_EQ(m.Variants.size(), 3u);
  const Variant& dark = m.Variants.at("dark");
  EXPECT_EQ(dark.Name, "dark");
  EXPECT_EQ(dark.UserChrome, "dark.css");
  EXPECT_EQ(dark.config, (Config{{"a", ConfigValue::Integer(1)}}));  // no default entry
  EXPECT_EQ(dark.Assets, std::vector<std::string>{"d/*"});
  EXPECT_EQ(dark.Addons, std::vector<std::string>{"x"});
  EXPECT_EQ(dark.Description, "Dark");
  EXPECT_EQ(dark.Run.After, "z");
  EXPECT_EQ(dark.Repository, "https://example.org/r");
  EXPECT_EQ(dark.Branch, "b");
  EXPECT_EQ(dark.Commit, "c");
  EXPECT_EQ(dark.Tag, "t");
  EXPECT_EQ(dark.Message, "m");
  EXPECT_EQ(dark.UserContent, "uc");
  EXPECT_EQ(dark.UserJS, "js");
  EXPECT_EQ(m.Variants.at("2.0").Name, "2.0");
  EXPECT_TRUE(m.Variants.at("plain").config.empty());

  std::vector<std::string> names = m.AvailableVariants();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"2.0", "dark", "plain"}));
  EXPECT_TRUE(loadOK("name: x\n").AvailableVariants().empty());
  EXPECT_EQ(loadOK("default variant: plain\nvariants:\n  dark: {}\n  plain: {}\n").DefaultVariant,
            "plain");
  EXPECT_EQ(m.DefaultVariant, "");
}

struct NameCase {
  const char* yaml;
  const char* name;
  std::vector<std::string_view> folder;  // below the cache folder
};

TEST_F(ManifestLoadTest, NameAndThemeRoot) {
  const NameCase cases[] = {
      {"download: https://github.com/Owner/MyTheme\n", "mytheme", {"mytheme", "_"}},
      {"download: https://github.com/Owner/MyTheme.git\n", "mytheme.git", {"mytheme.git", "_"}},
      {"download: https://github.com/Owner/MyTheme/\n", "", {"_"}},
      {"download: https://gitlab.com/Owner/MyTheme\n", "", {"_"}},
      {"download: https://github.comfy/a\n", "a", {"a", "_"}},  // a plain prefix test
      {"name: My Theme\ndownload: https://github.com/o/r\n", "my theme", {"my theme", "_"}},
      {"name: ÄÖÜ Σ\n", "äöü σ", {"äöü σ", "_"}},
      {"name: İx\n", "ix", {"ix", "_"}},  // simple mapping: one character
      {"by: nobody\n", "", {"_"}},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.yaml);
    Manifest m = loadOK(c.yaml);
    EXPECT_EQ(m.Name(), c.name);
    std::string expected = GetCacheDir();
    for (std::string_view part : c.folder) expected += "/" + std::string(part);
    EXPECT_EQ(m.DownloadedTo, expected);
  }
}

TEST_F(ManifestLoadTest, NameFollowsTheDefaultGitHost) {
  ScopedEnv host("VELUM_GIT_HOST", "http://127.0.0.1:9418/git");
  EXPECT_EQ(loadOK("download: http://127.0.0.1:9418/git/o/Local\n").Name(), "local");
  EXPECT_EQ(loadOK("download: https://github.com/o/Remote\n").Name(), "");
}

struct ErrorCase {
  const char* yaml;
  const char* error;  // after "while parsing manifest PATH: " when it begins with "line"
};

TEST_F(ManifestLoadTest, WrongKindsAndSyntaxFail) {
  const ErrorCase cases[] = {
      {"name: [a]\n", "line 1: cannot unmarshal !!seq into string"},
      {"by: x\ndescription:\n  a: b\n", "line 3: cannot unmarshal !!map into string"},
      {"velum: abc\n", "line 1: cannot unmarshal !!str `abc` into int64"},
      {"velum: '1'\n", "line 1: cannot unmarshal !!str `1` into int64"},
      {"velum: true\n", "line 1: cannot unmarshal !!bool `true` into int64"},
      {"velum: .inf\n", "line 1: cannot unmarshal !!float `.inf` into int64"},
      {"velum: 9223372036854775808\n",
       "line 1: cannot unmarshal !!float `9223372036854775808` into int64"},
      {"velum: [1]\n", "line 1: cannot unmarshal !!seq into int64"},
      {"assets: x.css\n", "line 1: cannot unmarshal !!str `x.css` into []string"},
      {"addons:\n  - [a]\n", "line 2: cannot unmarshal !!seq into string"},
      {"config: [1]\n", "line 1: cannot unmarshal !!seq into map[string]interface {}"},
      {"config:\n  [a]: 1\n", "line 2: cannot unmarshal !!seq into string"},
      {"config:\n  a: !!int x\n", "line 2: cannot decode !!str `x` as a !!int"},
      {"os: linux\n", "line 1: cannot unmarshal !!str `linux` into map[string]string"},
      {"os:\n  linux: [a]\n", "line 2: cannot unmarshal !!seq into string"},
      {"run: echo\n", "line 1: cannot unmarshal !!str `echo` into run"},
      {"run:\n  before: {a: 1}\n", "line 2: cannot unmarshal !!map into string"},
      {"variants: [a]\n", "line 1: cannot unmarshal !!seq into map[string]variant"},
      {"variants:\n  dark: yes\n", "line 2: cannot unmarshal !!str `yes` into variant"},
      {"variants:\n  dark:\n    assets: a\n", "line 3: cannot unmarshal !!str `a` into []string"},
      {"variants:\n  dark:\n    description: [a]\n", "line 3: cannot unmarshal !!seq into string"},
      {"variants:\n  dark:\n    addons: {a: b}\n", "line 3: cannot unmarshal !!map into []string"},
      {"- a\n- b\n", "line 1: cannot unmarshal !!seq into manifest"},
      {"just text\n", "line 1: cannot unmarshal !!str `just text` into manifest"},
      {"name: [a\n", "line 2: end of sequence flow not found"},
      {"a: b\n- c\n", "line "},
      {"a: {b: c]\n", "line 1: "},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.yaml);
    ManifestLoad loaded = load(c.yaml);
    ASSERT_TRUE(loaded.error.has_value());
    std::string prefix = "while parsing manifest " + path() + ": ";
    EXPECT_EQ(loaded.error->text().substr(0, prefix.size()), prefix);
    EXPECT_THAT(loaded.error->text(), HasSubstr(prefix + c.error));
  }
}

TEST_F(ManifestLoadTest, FailedLoadKeepsWhatWasRead) {
  ManifestLoad loaded = load("name: first\nuserChrome: a.css\nassets: x\nmessage: later\n");
  ASSERT_TRUE(loaded.error.has_value());
  EXPECT_EQ(loaded.manifest.ExplicitName, "first");
  EXPECT_EQ(loaded.manifest.UserChrome, "a.css");
  EXPECT_EQ(loaded.manifest.Message, "");
}

TEST_F(ManifestLoadTest, UnreadableFile) {
  ManifestLoad loaded = LoadManifest(dir_ / "missing.yaml");
  ASSERT_TRUE(loaded.error.has_value());
  EXPECT_THAT(loaded.error->text(),
              HasSubstr("while reading manifest " + (dir_ / "missing.yaml") + ": "));
  EXPECT_TRUE(IsNotFound(*loaded.error));
  EXPECT_EQ(loaded.manifest.Raw, "");
  EXPECT_EQ(loaded.manifest.config.size(), 0u);
}

TEST_F(ManifestLoadTest, InvalidNames) {
  const ErrorCase cases[] = {
      {"name: .Download\n", "invalid theme name \".download\""},
      {"name: ..\n", "invalid theme name \"..\""},
      {"name: ../x\n", "invalid theme name \"../x\""},
      {"name: a/../b\n", "invalid theme name \"a/../b\""},
      {"name: x/..\n", "invalid theme name \"x/..\""},
      {"download: https://github.com/o/..\n", "invalid theme name \"..\""},
      {"variants:\n  _: {}\n", "invalid variant name \"_\""},
      {"variants:\n  ..: {}\n", "invalid variant name \"..\""},
      {"variants:\n  a/../../b: {}\n", "invalid variant name \"a/../../b\""},
      // A name is one harmless folder name.
      {"name: a/b\n", "invalid theme name \"a/b\""},
      {"name: /abs\n", "invalid theme name \"/abs\""},
      {"name: a\\b\n", "invalid theme name \"a\\\\b\""},
      {"name: ..x\n", "invalid theme name \"..x\""},
      {"name: .\n", "invalid theme name \".\""},
      {"name: .hidden\n", "invalid theme name \".hidden\""},
      {"name: -rf\n", "invalid theme name \"-rf\""},
      {"name: \".download/\"\n", "invalid theme name \".download/\""},
      {"name: \"t\\evil\"\n", "invalid theme name \"t\\x1bvil\""},
      {"name: \"rtl\\u202Eos\"\n", "invalid theme name \"rtl\\u202eos\""},
      {"name: \"a\\tb\"\n", "invalid theme name \"a\\tb\""},
      {"variants:\n  -x: {}\n", "invalid variant name \"-x\""},
      {"variants:\n  a/b: {}\n", "invalid variant name \"a/b\""},
      // The name is reported before a variant and before a YAML failure.
      {"name: ../x\nvariants: {_: {}}\n", "invalid theme name \"../x\""},
      {"name: ../x\nvelum: abc\n", "invalid theme name \"../x\""},
      {"variants: {_: {}}\nvelum: abc\n", "invalid variant name \"_\""},
      // A default variant is one of the theme's own.
      {"default variant: b\nvariants:\n  a: {}\n",
       "the default variant \"b\" is not one of the theme's variants"},
      {"default variant: a\n", "the default variant \"a\" is not one of the theme's variants"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.yaml);
    ManifestLoad loaded = load(c.yaml);
    ASSERT_TRUE(loaded.error.has_value());
    EXPECT_EQ(loaded.error->text(), c.error);
  }
  // Accepted: dots inside a name and a variant.
  EXPECT_FALSE(load("name: a..b.c\nvariants:\n  v.: {}\n  a..b: {}\n").error.has_value());
}

TEST_F(ManifestLoadTest, VersionWarningOncePerRun) {
  const std::string warning =
      "velum 0.2.0 is installed, but you are using a theme made for velum 1.X.X. Some things may "
      "not work.\n";
  ResetManifestVersionWarningForTesting();
  {
    testing::CaptureOutput out;
    loadOK("name: a\n");
    loadOK("velum: 0\n");
    loadOK("velum: 0.5\n");
    EXPECT_EQ(out.Stdout(), "");
  }
  {
    testing::CaptureOutput out;
    loadOK("velum: 1\n");
    loadOK("velum: 1\n");
    loadOK("velum: 2\n");
    std::string text = out.Stdout();
    EXPECT_THAT(text, HasSubstr(warning + "\n"));
    EXPECT_EQ(text.find("velum 0.2.0 is installed"), text.rfind("velum 0.2.0 is installed"));
  }
  ResetManifestVersionWarningForTesting();
  {
    // Given even when the manifest fails later.
    testing::CaptureOutput out;
    EXPECT_TRUE(load("velum: 3\nname: [x]\n").error.has_value());
    EXPECT_THAT(out.Stdout(), HasSubstr("made for velum 3.X.X."));
  }
  ResetManifestVersionWarningForTesting();
}

// The manifest file itself must be a plain, small UTF-8 text inside the
// folder that holds it.
TEST_F(ManifestLoadTest, OnlyPlainSmallTextFilesAreRead) {
  std::string big = "name: big\ndescription: " + std::string((1 << 20) + 1, 'x') + "\n";
  testing::WriteTextFile(dir_ / "big.yaml", big);
  testing::WriteTextFile(dir_ / "theme/real.yaml", "name: linked\n");
  testing::WriteTextFile(dir_ / "outside.yaml", "name: outside\n");
  std::filesystem::create_symlink("real.yaml", dir_ / "theme/velum.yaml");
  std::filesystem::create_symlink("../outside.yaml", dir_ / "theme/out.yaml");
  std::filesystem::create_symlink("/dev/zero", dir_ / "theme/zero.yaml");
  ASSERT_EQ(mkfifo((dir_ / "fifo.yaml").c_str(), 0600), 0);
  struct Case {
    std::string path, error;
  } cases[] = {
      {dir_ / "big.yaml", "is larger than 1048576 bytes"},
      {dir_ / "fifo.yaml", "is not a regular file"},
      {dir_ / "theme/out.yaml", "is a link leading out of " + (dir_ / "theme")},
      {dir_ / "theme/zero.yaml", "is a link leading out of"},
  };
  for (const auto& c : cases) {
    ManifestLoad loaded = LoadManifest(c.path);
    ASSERT_TRUE(loaded.error.has_value()) << c.path;
    EXPECT_THAT(loaded.error->text(), HasSubstr("while reading manifest " + c.path + ": "));
    EXPECT_THAT(loaded.error->text(), HasSubstr(c.error));
  }
  ManifestLoad linked = LoadManifest(dir_ / "theme/velum.yaml");
  ASSERT_FALSE(linked.error.has_value()) << linked.error->text();
  EXPECT_EQ(linked.manifest.Name(), "linked");
}

}  // namespace
}  // namespace velum
