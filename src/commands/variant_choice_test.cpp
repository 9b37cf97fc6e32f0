#include "commands/variant_choice.h"

#include <gtest/gtest.h>

#include "platform/terminal.h"
#include "support/testing.h"

namespace velum {
namespace {

TEST(ChooseVariant, VariantTakenFromTheCommandLine) {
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
