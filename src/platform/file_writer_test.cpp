#include "platform/file_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/testing.h"

namespace velum {
namespace {

using testing::ReadTextFile;
using testing::TempDir;
using testing::WriteTextFile;

TEST(FileWriter, WritesPiecesAndTruncates) {
  TempDir dir;
  std::string path = dir / "f";
  WriteTextFile(path, "an older and longer content");
  {
    auto file = FileWriter::Create(path, 0600);
    ASSERT_TRUE(file.ok()) << file.error().text();
    ASSERT_TRUE(file->Write("one ").ok());
    ASSERT_TRUE(file->Write("two").ok());
    ASSERT_TRUE(file->Close().ok());
    EXPECT_FALSE(file->Write("late").ok());
  }
  EXPECT_EQ(ReadTextFile(path), "one two");
  {
    // Closed when it goes out of scope.
    auto file = FileWriter::Create(dir / "g", 0600);
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file->Write("kept").ok());
  }
  EXPECT_EQ(ReadTextFile(dir / "g"), "kept");
  struct stat st {};
  ASSERT_EQ(stat((dir / "g").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto missing = FileWriter::Create(dir / "no/such/folder/f", 0600);
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(IsNotFound(missing.error()));
}

}  // namespace
}  // namespace velum
