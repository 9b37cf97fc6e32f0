#include "base/file_names.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

TEST(FileNamesTest, FoldedNames) {
  struct Case {
    const char* name;
    const char* folded;
  } cases[] = {
      {"A.svg", "a.svg"},  {"b.svg.", "b.svg"},
      {"c.svg ", "c.svg"}, {"userChrome.css.", "userchrome.css"},
      {"x. . .", "x"},     {"Ünïcode.CSS", "ünïcode.css"},
      {"...", ""},         {"a.b", "a.b"},
  };
  for (const auto& c : cases) EXPECT_EQ(FoldedFileName(c.name), c.folded) << c.name;
}

TEST(FileNamesTest, NamesWindowsRefuses) {
  struct Case {
    const char* name;
    const char* problem;  // "" for none
  } cases[] = {
      {"CON", "CON is the name of a device on Windows"},
      {"con.svg", "CON is the name of a device on Windows"},
      {"Aux.tar.gz", "AUX is the name of a device on Windows"},
      {"nul .txt", "NUL is the name of a device on Windows"},
      {"COM1", "COM1 is the name of a device on Windows"},
      {"lpt9.css", "LPT9 is the name of a device on Windows"},
      {"PRN.", "PRN is the name of a device on Windows"},
      {"q?.svg", "Windows doesn't allow the character ? in names"},
      {"<b>", "Windows doesn't allow the character < in names"},
      {"a:b", "Windows doesn't allow the character : in names"},
      {"tab\there", "Windows doesn't allow control characters in names"},
      {"COM0", ""},
      {"COM10", ""},
      {"console.css", ""},
      {"icons", ""},
      {"flèche.svg", ""},
  };
  for (const auto& c : cases) {
    auto problem = WindowsFileNameProblem(c.name);
    EXPECT_EQ(problem.value_or(""), c.problem) << c.name;
  }
  EXPECT_EQ(WindowsPathProblem("icons/aux/x.svg").value_or(""),
            "AUX is the name of a device on Windows");
  EXPECT_EQ(WindowsPathProblem("icons\\x.svg").value_or(""), "");
}

TEST(FileNamesTest, ClashesOfFoldedNames) {
  struct Case {
    std::vector<std::string> paths;
    const char* first;  // "" for no clash
    const char* second;
  } cases[] = {
      {{"A.svg", "a.svg"}, "A.svg", "a.svg"},
      {{"b.svg", "x", "b.svg."}, "b.svg", "b.svg."},
      {{"c.svg ", "c.svg"}, "c.svg ", "c.svg"},
      {{"chrome/userChrome.css", "chrome/userChrome.css."},
       "chrome/userChrome.css",
       "chrome/userChrome.css."},
      // Folders fold too: both files would land in one folder.
      {{"Icons/x.svg", "icons/y.svg"}, "Icons/x.svg", "icons/y.svg"},
      {{"top/", "top/Dir/", "top/dir/a"}, "top/Dir/", "top/dir/a"},
      {{"a\\B.svg", "a/b.svg"}, "a\\B.svg", "a/b.svg"},
      // The same name twice, or one name in two separator forms, is no clash.
      {{"a.svg", "a.svg"}, "", ""},
      {{"top/", "top/a", "top/b"}, "", ""},
      {{"a/b", "a\\b"}, "", ""},
      {{"a.svg", "a.svg.bak", "aa.svg"}, "", ""},
  };
  for (const auto& c : cases) {
    auto clash = FindFoldedNameClash(c.paths);
    EXPECT_EQ(clash ? clash->first : "", c.first) << c.paths[0];
    EXPECT_EQ(clash ? clash->second : "", c.second) << c.paths[0];
  }
}

TEST(FileNamesTest, SafeFolderNames) {
  struct Case {
    const char* name;
    const char* safe;
  } cases[] = {
      {"mytheme", "mytheme"},   {"mytheme.", "mytheme%2E"}, {"mytheme. ", "mytheme%2E%20"},
      {"my.theme", "my.theme"}, {"100%", "100%25"},         {"a?b", "a%3Fb"},
      {"con", "co%6E"},         {"aux.dark", "au%78.dark"}, {"flèche", "flèche"},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowsSafeFolderName(c.name), c.safe) << c.name;
  // What comes out is a name Windows keeps as it is, and distinct names stay
  // distinct.
  for (const char* name : {"mytheme.", "con", "a?b", "x ", "lpt1.x"}) {
    std::string safe = WindowsSafeFolderName(name);
    EXPECT_FALSE(WindowsFileNameProblem(safe)) << safe;
    EXPECT_NE(safe.back(), '.') << safe;
    EXPECT_NE(safe.back(), ' ') << safe;
  }
  EXPECT_NE(WindowsSafeFolderName("mytheme%2E"), WindowsSafeFolderName("mytheme."));
}

}  // namespace
}  // namespace velum
