// Colour follows the terminal conventions: on a terminal by default, never
// into a pipe or a file, never with NO_COLOR (any value) or TERM=dumb, and
// --color=always|never settles it.
#include <gtest/gtest.h>

#include "support/testing.h"
#include "support/velum_terminal.h"

namespace velum {
namespace {

using namespace velum::testing;

bool hasEscape(const std::string& text) {
  return text.find('\x1b') != std::string::npos;
}

// `status` without any record writes one step line with a coloured bullet.
const std::vector<std::string> kStatus = {"status"};

TEST(ColourE2E, PipesGetColourOnlyWhenAskedFor) {
  TempDir home;
  struct Case {
    std::vector<std::string> extra;
    std::map<std::string, std::string> env;
    bool colour;
  } cases[] = {
      {{}, {}, false},
      {{"--color=auto"}, {}, false},
      {{"--color=never"}, {}, false},
      {{"--color=always"}, {}, true},
      {{"--color", "always"}, {{"NO_COLOR", "1"}}, true},
      {{"--color=always"}, {{"TERM", "dumb"}}, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = kStatus;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    auto r = RunVelum(args, {.home = home.path(), .env = c.env});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("No profile has a theme"), std::string::npos) << r.out;
    EXPECT_EQ(hasEscape(r.out), c.colour) << ::testing::PrintToString(c.extra) << r.out;
  }
}

TEST(ColourE2E, TerminalsGetColourUnlessTheUserSaysNo) {
  TempDir home;
  struct Case {
    std::vector<std::string> extra;
    std::map<std::string, std::string> env;
    bool colour;
  } cases[] = {
      {{}, {}, true},
      {{}, {{"NO_COLOR", "1"}}, false},
      {{}, {{"NO_COLOR", ""}}, false},
      {{}, {{"TERM", "dumb"}}, false},
      {{"--color=never"}, {}, false},
      {{"--color=auto"}, {{"NO_COLOR", "yes"}}, false},
      {{"--color=always"}, {{"NO_COLOR", "1"}}, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = kStatus;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    auto run = RunVelumInTerminal(args, {.home = home.path(), .env = c.env}, {});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("No profile has a theme"), std::string::npos) << run.output;
    EXPECT_EQ(hasEscape(run.output), c.colour)
        << ::testing::PrintToString(c.extra) << ::testing::PrintToString(c.env) << run.output;
  }
}

TEST(ColourE2E, AnUnknownColourChoiceIsABadCommandLine) {
  TempDir home;
  auto r = RunVelum({"status", "--color=sometimes"}, {.home = home.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("--color takes auto, always or never, not \"sometimes\""), std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace velum
