// Golden files: expected outputs kept in the source tree next to the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/testing.h"

namespace velum::testing {

// Compares `actual` with the golden file at `relPath` (relative to the source
// tree). With VELUM_UPDATE_GOLDEN set to a non-empty value, rewrites the file
// instead; review the difference before committing it.
inline void ExpectGolden(const std::string& relPath, const std::string& actual) {
  std::string path = SourceDir() + "/" + relPath;
  const char* update = std::getenv("VELUM_UPDATE_GOLDEN");
  if (update && *update) {
    WriteTextFile(path, actual);
    return;
  }
  ASSERT_TRUE(PathExists(path)) << path << " is missing; run with VELUM_UPDATE_GOLDEN=1";
  EXPECT_EQ(ReadTextFile(path), actual) << "differs from " << relPath;
}

}  // namespace velum::testing
