#include "commands/variant_choice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/terminal.h"
#include "support/testing.h"

namespace velum {
namespace {

using ::testing::HasSubstr;

TEST(ChooseVariant, VariantTakenFromTheCommandLine) {
  Manifest m;
  m.Variants["dark"] = Variant{.Name = "dark"};
  Options o;
  o.values["VARIANT"] = std::string("unknown");
  auto c = chooseVariant(o, m, 0);
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c->name, "unknown");
  EXPECT_FALSE(c->noneChosen);
}

// Without a terminal: the default variant, said with the others; no default
// is an error naming every variant, shown safely; no variants, no choice.
TEST(ChooseVariant, WithoutATerminal) {
  if (StdinIsTerminal()) GTEST_SKIP() << "needs standard input without a terminal";
  Manifest m;
  for (const char* name : {"dark", "light", "x\x1b[2J"}) m.Variants[name] = Variant{.Name = name};

  {
    testing::CaptureOutput cap;
    auto none = chooseVariant(Options{}, m, 0);
    std::string out = cap.Stdout();
    ASSERT_FALSE(none.ok());
    EXPECT_THAT(none.error().text(), HasSubstr("no variant chosen"));
    EXPECT_THAT(none.error().text(), HasSubstr("(one of dark, light, x\\e[2J)"));
    EXPECT_EQ(out, "");
  }
  m.DefaultVariant = "light";
  {
    testing::CaptureOutput cap;
    auto chosen = chooseVariant(Options{}, m, 0);
    std::string out = testing::StripAnsi(cap.Stdout());
    ASSERT_TRUE(chosen.ok());
    EXPECT_EQ(chosen->name, "light");
    EXPECT_FALSE(chosen->noneChosen);
    EXPECT_THAT(out, HasSubstr("Installing the default variant light (the others: dark, "
                               "x\\e[2J)\n"));
  }
  auto plain = chooseVariant(Options{}, Manifest{}, 0);
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain->name, "");
  EXPECT_FALSE(plain->noneChosen);
}

// The prompt shows each variant with its description, the default first
// and marked; what a theme wrote is shown, never obeyed.
TEST(ChooseVariant, PromptLinesDescribeAndMarkTheDefault) {
  Manifest m;
  m.Variants["dark"] = Variant{.Name = "dark", .Description = "\n  Dark colours.\nMore."};
  m.Variants["light"] = Variant{.Name = "light"};
  m.Variants["x\x1b[2J"] = Variant{.Name = "x\x1b[2J", .Description = "[bold]y"};
  m.DefaultVariant = "light";
  std::vector<std::string> order;
  auto labels = VariantChoiceLabels(m, order);
  EXPECT_EQ(order, (std::vector<std::string>{"light", "dark", "x\x1b[2J"}));
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(testing::StripAnsi(labels[0]), "light (default)");
  EXPECT_EQ(testing::StripAnsi(labels[1]), "dark  Dark colours.");
  EXPECT_EQ(testing::StripAnsi(labels[2]), "x\\e[2J  [bold]y");
  m.DefaultVariant.clear();
  labels = VariantChoiceLabels(m, order);
  EXPECT_EQ(order, (std::vector<std::string>{"dark", "light", "x\x1b[2J"}));
  EXPECT_EQ(testing::StripAnsi(labels[1]), "light");
}

}  // namespace
}  // namespace velum
