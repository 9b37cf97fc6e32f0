#include "commands/theme_title.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

TEST(ThemeTitle, CatalogNameThenAddress) {
  ThemeStore catalog;
  Manifest lepton;
  lepton.ExplicitName = "Lepton";
  catalog.entries["lepton"] = lepton;
  catalog.entries["nameless"] = Manifest{};
  struct Case {
    std::string reference, address, title;
  } cases[] = {
      {"lepton", "https://github.com/black7375/Firefox-UI-Fix", "Lepton"},
      {"Lepton ", "", "Lepton"},
      {"nameless", "https://example.com/x.git", "nameless"},
      {"black7375/Firefox-UI-Fix", "https://github.com/black7375/Firefox-UI-Fix", "Firefox-UI-Fix"},
      {"https://github.com/black7375/Firefox-UI-Fix.git", "", "Firefox-UI-Fix"},
      {"https://example.com/themes/dusk.zip?x=1", "", "dusk"},
      {"/home/me/themes/mine/", "", "mine"},
      {"unknown", "https://example.com/owner/repo/", "repo"},
      {"unknown", "", "unknown"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ThemeTitle(c.reference, c.address, &catalog), c.title) << c.reference;
  }
  EXPECT_EQ(ThemeTitle("lepton", "", nullptr), "lepton");
}

}  // namespace
}  // namespace velum
