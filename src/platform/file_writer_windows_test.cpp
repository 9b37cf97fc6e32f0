#include "platform/file_writer.h"

#include <gtest/gtest.h>

#include "base/paths.h"
#include "platform/temp_dir.h"

namespace velum {
namespace {

TEST(WindowsFileWriter, WritesPiecesAndTruncates) {
  auto dir = MakeSystemTempDir("velum-w-");
  ASSERT_TRUE(dir.ok());
  std::string path = JoinPaths(*dir, "Zo\xC3\xAB.css");
  ASSERT_TRUE(WriteFile(path, "an older and longer content", 0644).ok());
  {
    auto file = FileWriter::Create(path, 0600);
    ASSERT_TRUE(file.ok()) << file.error().text();
    ASSERT_TRUE(file->Write("one ").ok());
    FileWriter moved = std::move(*file);
    ASSERT_TRUE(moved.Write("two").ok());
    ASSERT_TRUE(moved.Close().ok());
    EXPECT_FALSE(moved.Write("late").ok());
    EXPECT_TRUE(moved.Close().ok());
  }
  EXPECT_EQ(*ReadFile(path), "one two");
  {
    auto file = FileWriter::Create(JoinPaths(*dir, "g"), 0600);
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file->Write("closed at the end of its scope").ok());
  }
  EXPECT_EQ(*ReadFile(JoinPaths(*dir, "g")), "closed at the end of its scope");
  auto missing = FileWriter::Create(JoinPaths(*dir, "no/such/folder"), 0600);
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(IsNotFound(missing.error()));
  EXPECT_TRUE(RemoveAll(*dir).ok());
}

}  // namespace
}  // namespace velum
