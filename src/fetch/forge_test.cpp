#include "fetch/forge.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

TEST(Forge, ArchiveAddresses) {
  const struct {
    std::string address;
    Forge forge;
    std::string archive;  // of "main"
  } cases[] = {
      {"https://github.com/o/r", Forge::GitHub, "https://github.com/o/r/archive/main.zip"},
      {"https://GitHub.com/o/r.git", Forge::GitHub, "https://GitHub.com/o/r/archive/main.zip"},
      {"https://gitlab.com/g/sub/r/", Forge::GitLab,
       "https://gitlab.com/g/sub/r/-/archive/main/r-main.zip"},
      {"https://gitlab.gnome.org/o/r", Forge::GitLab,
       "https://gitlab.gnome.org/o/r/-/archive/main/r-main.zip"},
      {"https://codeberg.org/o/r", Forge::Gitea, "https://codeberg.org/o/r/archive/main.zip"},
      {"https://gitea.com/o/r", Forge::Gitea, "https://gitea.com/o/r/archive/main.zip"},
      {"https://forgejo.example.org/o/r", Forge::Gitea,
       "https://forgejo.example.org/o/r/archive/main.zip"},
      {"https://example.com/o/r", Forge::Unknown, ""},
      {"git://github.com/o/r", Forge::Unknown, ""},
      {"git@github.com:o/r.git", Forge::Unknown, ""},
      {"ssh://git@gitlab.com/o/r", Forge::Unknown, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ForgeOf(c.address), c.forge) << c.address;
    EXPECT_EQ(ForgeArchiveAddress(c.forge, c.address, "main"), c.archive) << c.address;
  }
}

}  // namespace
}  // namespace velum
