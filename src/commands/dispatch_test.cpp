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

std::string report(const Error& e) {
  CaptureOutput cap;
  printErrorReport(e);
  return cap.Stdout();
}

TEST(ErrorReport, Staircase) {
  ScopedEnv debug("DEBUG", "");
  EXPECT_EQ(report(Error("couldn't install user.js: while writing: open X: Access is denied.")),
            kHeading + "\x1b[34m•" + R + " couldn't install user.js\n" +  //
                "  \x1b[36m•" + R + " while writing\n" +                  //
                "    \x1b[32m•" + R + " open X\n" +                       //
                "      \x1b[33m•" + R + " Access is denied.\n");
}

TEST(ErrorReport, EdgeCases) {
  ScopedEnv debug("DEBUG", "");
  EXPECT_EQ(report(Error("single")), kHeading + "\x1b[34m•" + R + " single\n");
  // An error quotes names and output from elsewhere: its tags are text.
  EXPECT_EQ(report(Error("100% [bold]x")), kHeading + "\x1b[34m•" + R + " 100% [bold]x\n");
  EXPECT_EQ(report(Error("a: ")), kHeading + "\x1b[34m•" + R + " a\n  \x1b[36m•" + R + " \n");
  std::string eight = report(Error("0: 1: 2: 3: 4: 5: 6: 7: 8"));
  EXPECT_NE(eight.find(std::string(14, ' ') + "\x1b[97m•" + R + " 7\n"), std::string::npos);
  EXPECT_NE(eight.find(std::string(16, ' ') + "\x1b[97m•" + R + " 8\n"), std::string::npos);
}

TEST(ErrorReport, DebugLabels) {
  ScopedEnv debug("DEBUG", "1");
  EXPECT_EQ(report(Error("a: b")), "\n\x1b[31m\x1b[1m[ ERROR ] Woops! An error occured:\n" + R +
                                       "\n[  LOG  ] a\n[  LOG  ] b\n");
}

}  // namespace
}  // namespace velum
