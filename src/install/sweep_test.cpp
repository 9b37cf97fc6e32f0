/*
 * Creates one entry for each name in a table, makes some of them look old, sweeps once and checks
 * that only those both temporary and old are gone.
 */
#include "install/sweep.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "install/staging.h"
#include "support/testing.h"

namespace velum {
namespace {

using namespace velum::testing;
namespace fs = std::filesystem;

TEST(SweepStale, RemovesOnlyOldEntriesNamedAsVelumNamesThem) {
  struct Case {
    std::string name;
    bool temporary;  // a name velum makes
    bool old;
  } cases[] = {
      {".velum-tmp-1", true, true},
      {".velum-tmp-483920175533", true, true},
      {".velum-tmp-2", true, false},  // young: a run may be using it
      {".velum-tmp-", false, true},
      {".velum-tmp-12a", false, true},
      {".velum-tmp-mine", false, true},
      {".velum-tmp-123456789012345678901", false, true},  // longer than velum makes
      {"chrome", false, true},
      {"x.velum-tmp-1", false, true},
  };
  TempDir dir;
  // Two hours is well past the default limit of one hour.
  auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
  for (const Case& c : cases) {
    EXPECT_EQ(IsTemporaryName(c.name, kProfileTemporaryPrefix), c.temporary) << c.name;
    // Each entry is a folder with contents, so removing it has to be recursive.
    WriteTextFile(dir / (c.name + "/chrome/a.css"), "x");
    // Done after the write, because creating something inside a folder renews its modification
    // time.
    if (c.old) fs::last_write_time(dir / c.name, old);
  }
  SweepStale(dir.path(), kProfileTemporaryPrefix);
  for (const Case& c : cases) {
    EXPECT_EQ(PathExists(dir / c.name), !(c.temporary && c.old)) << c.name;
  }
}

}  // namespace
}  // namespace velum
