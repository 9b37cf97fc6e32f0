#include "theme/variant.h"

#include <gtest/gtest.h>

#include "state/dirs.h"
#include "support/testing.h"

namespace velum {
namespace {

using testing::ScopedEnv;

class WithVariantTest : public ::testing::Test {
 protected:
  WithVariantTest() {
    base_ = DefaultManifest();
    base_.ExplicitName = "Theme";
    base_.CurrentVariantName = "_";
    base_.DownloadedTo = CacheDir({"theme", "_"});
    base_.UserChrome = "chrome.css";
    base_.UserContent = "content.css";
    base_.UserJS = "user.js";
    base_.Message = "hello";
    base_.Assets = {"a/*", "b/*"};
    base_.DownloadAt = "https://example.org/theme";
    base_.Branch = "main";
    base_.Commit = "c0";
    base_.Tag = "t0";
    base_.CopyFrom = "chrome";
    base_.Run = {"before", "after"};
    base_.Addons = {"addon"};
    base_.Description = "desc";
    base_.config["x"] = ConfigValue::Integer(1);
  }

  ScopedEnv home_{"HOME", "/home/u"};
  ScopedEnv host_{"VELUM_GIT_HOST", ""};
  Manifest base_;
};

TEST_F(WithVariantTest, EmptyVariantOnlyClearsTheCurrentName) {
  VariantApplied r = WithVariant(base_, Variant{});
  Manifest expected = base_;
  expected.CurrentVariantName = "";
  EXPECT_EQ(r.manifest.CurrentVariantName, "");
  EXPECT_EQ(r.manifest.UserChrome, expected.UserChrome);
  EXPECT_EQ(r.manifest.Assets, expected.Assets);
  EXPECT_EQ(r.manifest.config, expected.config);
  EXPECT_EQ(r.manifest.DownloadedTo, expected.DownloadedTo);
  EXPECT_EQ(r.manifest.DownloadAt, expected.DownloadAt);
  EXPECT_EQ(r.manifest.Run.Before, "before");
  EXPECT_EQ(r.manifest.CopyFrom, "chrome");
  EXPECT_FALSE(r.flags.switchBranch);
  EXPECT_FALSE(r.flags.reDownload);
}

TEST_F(WithVariantTest, NonEmptyFieldsReplace) {
  Variant v;
  v.Name = "dark";
  v.UserChrome = "dark.css";
  v.UserContent = "dark-content.css";
  v.UserJS = "dark.js";
  v.Message = "dark message";
  v.Commit = "c1";
  v.Tag = "t1";
  v.CopyFrom = "dark/chrome";
  v.Run.After = "after dark";
  v.Description = "not merged";
  v.Addons = {"not merged"};
  VariantApplied r = WithVariant(base_, v);
  const Manifest& m = r.manifest;
  EXPECT_EQ(m.CurrentVariantName, "dark");
  EXPECT_EQ(m.UserChrome, "dark.css");
  EXPECT_EQ(m.UserContent, "dark-content.css");
  EXPECT_EQ(m.UserJS, "dark.js");
  EXPECT_EQ(m.Message, "dark message");
  EXPECT_EQ(m.Commit, "c1");
  EXPECT_EQ(m.Tag, "t1");
  EXPECT_EQ(m.CopyFrom, "dark/chrome");
  EXPECT_EQ(m.Run.Before, "before");
  EXPECT_EQ(m.Run.After, "after dark");
  EXPECT_EQ(m.Description, "desc");
  EXPECT_EQ(m.Addons, std::vector<std::string>{"addon"});
  // Commit and tag alone set no flag, and the folder stays.
  EXPECT_FALSE(r.flags.switchBranch);
  EXPECT_FALSE(r.flags.reDownload);
  EXPECT_EQ(m.DownloadedTo, base_.DownloadedTo);
}

TEST_F(WithVariantTest, AssetsReplaceOnlyWhenGiven) {
  Variant none;
  none.Name = "v";
  EXPECT_EQ(WithVariant(base_, none).manifest.Assets, base_.Assets);
  Variant one;
  one.Name = "v";
  one.Assets = {"v/*"};
  EXPECT_EQ(WithVariant(base_, one).manifest.Assets, std::vector<std::string>{"v/*"});
}

TEST_F(WithVariantTest, ConfigIsLaidOver) {
  Variant v;
  v.Name = "v";
  v.config["x"] = ConfigValue::Text("two");
  v.config["y"] = ConfigValue::Boolean(false);
  Config config = WithVariant(base_, v).manifest.config;
  EXPECT_EQ(
      config,
      (Config{{"toolkit.legacyUserProfileCustomizations.stylesheets", ConfigValue::Boolean(true)},
              {"x", ConfigValue::Text("two")},
              {"y", ConfigValue::Boolean(false)}}));
}

TEST_F(WithVariantTest, BranchGetsItsOwnFolder) {
  Variant v;
  v.Name = "dev-variant";
  v.Branch = "dev";
  VariantApplied r = WithVariant(base_, v);
  EXPECT_TRUE(r.flags.switchBranch);
  EXPECT_FALSE(r.flags.reDownload);
  EXPECT_EQ(r.manifest.Branch, "dev");
  EXPECT_EQ(r.manifest.DownloadedTo, "/home/u/.cache/velum/theme/dev-variant");
}

TEST_F(WithVariantTest, RepositoryGetsItsOwnFolderNamedOnTheResult) {
  Variant v;
  v.Name = "fork";
  v.Repository = "https://github.com/someone/Forked";
  VariantApplied r = WithVariant(base_, v);
  EXPECT_TRUE(r.flags.reDownload);
  EXPECT_FALSE(r.flags.switchBranch);
  EXPECT_EQ(r.manifest.DownloadAt, "https://github.com/someone/Forked");
  EXPECT_EQ(r.manifest.DownloadedTo, "/home/u/.cache/velum/theme/fork");

  // Without a name, the theme's name comes from the variant's repository.
  Manifest unnamed = base_;
  unnamed.ExplicitName = "";
  EXPECT_EQ(WithVariant(unnamed, v).manifest.DownloadedTo, "/home/u/.cache/velum/forked/fork");
}

}  // namespace
}  // namespace velum
