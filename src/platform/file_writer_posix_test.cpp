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

TEST(FileWriter, WritesPiecesAndKeepsAnExistingFilesPermissions) {
  TempDir dir;
  std::string f = dir / "f";
  WriteTextFile(f, "a much longer old content");
  ASSERT_EQ(chmod(f.c_str(), 0640), 0);
  auto w = FileWriter::Create(f, 0600);
  ASSERT_TRUE(w.ok()) << w.error().text();
  ASSERT_TRUE(w->Write("new ").ok());
  ASSERT_TRUE(w->Write("text").ok());
  ASSERT_TRUE(w->Close().ok());
  EXPECT_TRUE(w->Close().ok());  // closing twice is harmless
  EXPECT_EQ(ReadTextFile(f), "new text");
  struct stat st {};
  stat(f.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  auto missing = FileWriter::Create(dir / "no/such/folder", 0600);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text(),
            "open " + (dir / "no/such/folder") + ": no such file or directory");
}

}  // namespace
}  // namespace velum
