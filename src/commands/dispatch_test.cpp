#include "commands/dispatch.h"
#include "console/colour.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace velum {
namespace {

// These tests check the colour sequences themselves, whatever the output
// is written to.
const bool colourAlways = (SetColourChoice(ColourChoice::Always), true);

using testing::CaptureOutput;
using testing::ScopedEnv;

const std::string R = "\x1b[0m";
const std::string kHeading = "\n\x1b[31m\x1b[1mWoops! An error occured:\n" + R + "\n";

std::string report(const Error& e, size_t columns = 80) {
  CaptureOutput cap;
  printErrorReport(e, columns);
  return cap.Stdout();
}

TEST(ErrorReport, Staircase) {
  ScopedEnv debug("DEBUG", "");
  Error e = Errorf("couldn't install user.js: %w",
                   Errorf("while writing: %w", Errorf("open X: %w", Error("Access is denied."))));
  EXPECT_EQ(report(e), kHeading + "\x1b[34m•" + R + " couldn't install user.js\n" +  //
                           "  \x1b[36m•" + R + " while writing\n" +                  //
                           "    \x1b[32m•" + R + " open X\n" +                       //
                           "      \x1b[33m•" + R + " Access is denied.\n");
}

// Bullets follow the error chain, not the colons of a message; a message is
// wrapped by words with its continuation lines under its text.
TEST(ErrorReport, MessagesWrapUnderTheirBullets) {
  ScopedEnv debug("DEBUG", "");
  Error e = Errorf("theme %q can't be installed as a stylesheet theme: %w", "whitesur",
                   Error("WhiteSur has no ready stylesheet in its repository: its install.sh "
                         "assembles the theme in the\nprofile, merging the shared files."));
  EXPECT_EQ(report(e, 40),
            kHeading + "\x1b[34m•" + R + " theme \"whitesur\" can't be installed as\n" +  //
                "  a stylesheet theme\n" +                                                //
                "  \x1b[36m•" + R + " WhiteSur has no ready stylesheet in\n" +            //
                "    its repository: its install.sh\n" +                                  //
                "    assembles the theme in the profile,\n" +                             //
                "    merging the shared files.\n");
}

TEST(ErrorReport, EdgeCases) {
  ScopedEnv debug("DEBUG", "");
  EXPECT_EQ(report(Error("single")), kHeading + "\x1b[34m•" + R + " single\n");
  EXPECT_EQ(report(Error("a: b: c")), kHeading + "\x1b[34m•" + R + " a: b: c\n");
  // An error quotes names and output from elsewhere: its tags are text.
  EXPECT_EQ(report(Error("100% [bold]x")), kHeading + "\x1b[34m•" + R + " 100% [bold]x\n");
  EXPECT_EQ(report(Errorf("a: %w", Error(""))),
            kHeading + "\x1b[34m•" + R + " a\n  \x1b[36m•" + R + " \n");
  Error deep("8");
  for (int i = 7; i >= 0; --i) deep = Errorf("%d: %w", i, deep);
  std::string eight = report(deep);
  EXPECT_NE(eight.find(std::string(14, ' ') + "\x1b[97m•" + R + " 7\n"), std::string::npos);
  EXPECT_NE(eight.find(std::string(16, ' ') + "\x1b[97m•" + R + " 8\n"), std::string::npos);
}

TEST(ErrorReport, DebugLabels) {
  ScopedEnv debug("DEBUG", "1");
  EXPECT_EQ(
      report(Errorf("a: %w", Error("b"))),
      "\n\x1b[31m\x1b[1m[ ERROR ] Woops! An error occured:\n" + R + "\n[  LOG  ] a\n[  LOG  ] b\n");
}

}  // namespace
}  // namespace velum
