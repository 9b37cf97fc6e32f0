#include "fetch/local_reference.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

TEST(LocalReference, FormsFollowTheOperatingSystem) {
  struct Case {
    const char* text;
    bool onLinux;
    bool onWindows;
  };
  const Case cases[] = {
      {".", true, true},
      {"/themes/x", true, true},
      {"./x", true, true},
      {"../x", true, true},
      {"~/x", true, true},
      {"C:\\themes\\x", false, true},
      {"c:/themes/x", false, true},
      {"\\\\server\\share\\x", false, true},
      {"\\\\?\\C:\\themes\\x", false, true},
      {"\\\\.\\C:\\themes\\x", false, true},
      {"\\themes\\x", false, true},
      {".\\x", false, true},
      {"..\\x", false, true},
      {"~\\x", false, true},
      {"lepton", false, false},
      {"user/repo", false, false},
      {"C:", false, false},
      {"C:x", false, false},
      {"https://example.com/x.zip", false, false},
      {"example.com/x", false, false},
      {"~x", false, false},
      {".x", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsLocalReferenceOn(c.text, "linux"), c.onLinux) << c.text;
    EXPECT_EQ(IsLocalReferenceOn(c.text, "macos"), c.onLinux) << c.text;
    EXPECT_EQ(IsLocalReferenceOn(c.text, "windows"), c.onWindows) << c.text;
  }
}

TEST(LocalReference, PathFromHomeOrWorkingFolder) {
  struct Case {
    const char* os;
    const char* text;
    bool relative;
    const char* path;
  };
  const Case cases[] = {
      {"linux", "~/themes/x", false, "/home/zoë/themes/x"},
      {"linux", "/themes/x", false, "/themes/x"},
      {"linux", "./x", true, "/work/./x"},
      {"linux", "../x", true, "/work/../x"},
      {"linux", ".", true, "/work/."},
      {"windows", "~\\themes\\x", false, "C:\\Users\\Zoë\\themes\\x"},
      {"windows", "~/themes/x", false, "C:\\Users\\Zoë\\themes/x"},
      {"windows", "C:\\themes\\x", false, "C:\\themes\\x"},
      {"windows", "D:/x", false, "D:/x"},
      {"windows", "\\\\server\\share", false, "\\\\server\\share"},
      // The long-path and device forms name the same folder as the plain one.
      {"windows", "\\\\?\\C:\\thèmes\\mini", false, "C:\\thèmes\\mini"},
      {"windows", "\\\\.\\c:\\themes\\mini", false, "c:\\themes\\mini"},
      {"windows", "//?/C:/themes", false, "C:/themes"},
      {"windows", "\\\\?\\UNC\\server\\share\\x", false, "\\\\server\\share\\x"},
      {"windows", "\\\\?\\Volume{1}\\x", false, "\\\\?\\Volume{1}\\x"},
      {"windows", ".\\x", true, "C:\\work\\.\\x"},
      {"windows", "..\\x", true, "C:\\work\\..\\x"},
  };
  for (const Case& c : cases) {
    const bool windows = std::string(c.os) == "windows";
    const std::string home = windows ? "C:\\Users\\Zoë" : "/home/zoë";
    const std::string work = windows ? "C:\\work" : "/work";
    EXPECT_EQ(LocalReferenceIsRelative(c.text, c.os), c.relative) << c.os << " " << c.text;
    EXPECT_EQ(LocalReferencePath(c.text, c.os, home, work), c.path) << c.os << " " << c.text;
  }
}

}  // namespace
}  // namespace velum
