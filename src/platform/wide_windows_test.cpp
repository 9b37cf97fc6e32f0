#include "platform/wide.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>

namespace velum {
namespace {

TEST(Wide, Utf8RoundTrip) {
  for (std::string text : {std::string(""), std::string("plain"), std::string("Zo\xC3\xAB"),
                           std::string("\xF0\x9F\xA6\x8A fox")}) {
    EXPECT_EQ(Narrow(Widen(text)), text);
  }
  EXPECT_EQ(Widen("Zo\xC3\xAB"), L"Zo\u00EB");
  EXPECT_EQ(Narrow(Widen("bad \xFF")), "bad \xEF\xBF\xBD");  // U+FFFD
}

TEST(Wide, PathsKeepTheirFormUntilTheyAreTooLong) {
  EXPECT_EQ(WidePath("C:/Users/Zo\xC3\xAB/AppData"), L"C:\\Users\\Zo\u00EB\\AppData");
  EXPECT_EQ(WidePath("rel/path"), L"rel\\path");
  std::string longPath = "C:\\x";
  while (longPath.size() < 300) longPath += "\\abcdefghij";
  std::wstring wide = WidePath(longPath + "\\..\\y");
  EXPECT_TRUE(wide.starts_with(L"\\\\?\\C:\\x\\abcdefghij")) << Narrow(wide);
  EXPECT_TRUE(wide.ends_with(L"\\abcdefghij\\y")) << Narrow(wide);  // cleaned: \\?\ would not
  std::string share = "\\\\server\\share";
  while (share.size() < 300) share += "\\abcdefghij";
  EXPECT_TRUE(WidePath(share).starts_with(L"\\\\?\\UNC\\server\\share\\"));
}

TEST(Wide, ErrorsCarryTheMatchingErrno) {
  struct Case {
    DWORD code;
    int err;
  } cases[] = {{ERROR_FILE_NOT_FOUND, ENOENT},     {ERROR_PATH_NOT_FOUND, ENOENT},
               {ERROR_ALREADY_EXISTS, EEXIST},     {ERROR_FILE_EXISTS, EEXIST},
               {ERROR_ACCESS_DENIED, EACCES},      {ERROR_SHARING_VIOLATION, EBUSY},
               {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},   {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
               {ERROR_DISK_FULL, ENOSPC},          {ERROR_GEN_FAILURE, EIO}};
  for (const Case& c : cases) EXPECT_EQ(ErrnoFromWindows(c.code), c.err) << c.code;
  Error e = WindowsError("open", "C:\\x", ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(IsNotFound(e));
  ASSERT_TRUE(e.text().starts_with("open C:\\x: ")) << e.text();
  std::string reason = e.text().substr(std::string("open C:\\x: ").size());
  ASSERT_FALSE(reason.empty());
  EXPECT_TRUE(std::islower(static_cast<unsigned char>(reason[0]))) << reason;
  EXPECT_FALSE(reason.ends_with(".")) << reason;
  EXPECT_FALSE(reason.ends_with("\n")) << reason;
}

}  // namespace
}  // namespace velum
