#include "commands/vim_mode.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace velum {
namespace {

using testing::ScopedEnv;

TEST(VimModeEnabled, FollowsTheEnvironment) {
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

}  // namespace
}  // namespace velum
