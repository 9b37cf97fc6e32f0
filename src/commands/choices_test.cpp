#include "commands/choices.h"

#include <gtest/gtest.h>

#include "platform/terminal.h"
#include "support/testing.h"

namespace velum {
namespace {

using testing::ScopedEnv;

TEST(Choices, PrefixEachLine) {
  EXPECT_EQ(prefixEachLine("a\nb", "  "), "  a\n  b");
  EXPECT_EQ(prefixEachLine("a\n\nb\n", "> "), "> a\n> \n> b\n> ");
  EXPECT_EQ(prefixEachLine("x", "-"), "-x");
  EXPECT_EQ(prefixEachLine("", "  "), "  ");
}

TEST(Choices, Apply) {
  auto upper = [](const std::string& s) { return s + s; };
  EXPECT_EQ(velum::apply(upper, {"a", "b"}), (std::vector<std::string>{"aa", "bb"}));
  EXPECT_TRUE(velum::apply(upper, {}).empty());
}

TEST(Choices, VimMode) {
  struct {
    const char *mode, *style, *editor;
    bool want;
  } cases[] = {
      {"1", "", "", true},        {"true", "", "", false},
      {"", "1", "", true},        {"", "", "/usr/bin/nvim", true},
      {"", "", "vim", true},      {"", "", "vi", false},
      {"", "", "vim.exe", false}, {"0", "0", "nano", false},
  };
  for (const auto& c : cases) {
    ScopedEnv mode("VIM_MODE", c.mode), style("VIM_STYLE", c.style), editor("EDITOR", c.editor);
    EXPECT_EQ(VimModeEnabled(), c.want) << c.mode << "|" << c.style << "|" << c.editor;
  }
}

TEST(Choices, ProfilesOption) {
  testing::TempDir dir;
  Options o;
  o.values["--profiles"] = std::string("/abs/a, b,,c,");
  o.values["--profiles-dir"] = dir.path();
  testing::CaptureOutput quiet;
  auto t = chooseTargetProfiles(o, Manifest{}, 0, "linux");
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(t->paths, (std::vector<std::string>{"/abs/a", dir / " b", dir / "c"}));
  EXPECT_EQ(quiet.Stdout(), "");  // nothing listed, nothing printed
}

TEST(Choices, VariantTakenFromTheCommandLine) {
  Manifest m;
  m.Variants["dark"] = Variant{.Name = "dark"};
  Options o;
  o.values["VARIANT"] = std::string("unknown");
  auto c = chooseVariant(o, m, 0);
  EXPECT_EQ(c.name, "unknown");
  EXPECT_FALSE(c.noneChosen);
  // Without a terminal, the prompt gives nothing: none chosen.
  if (StdinIsTerminal()) GTEST_SKIP() << "needs standard input without a terminal";
  testing::CaptureOutput cap;
  auto none = chooseVariant(Options{}, m, 0);
  EXPECT_TRUE(none.noneChosen);
  EXPECT_EQ(chooseVariant(Options{}, Manifest{}, 0).noneChosen, false);
}

}  // namespace
}  // namespace velum
