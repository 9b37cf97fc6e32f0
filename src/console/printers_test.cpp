#include "console/printers.h"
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

std::string captured(const std::function<void()>& f) {
  CaptureOutput cap;
  f();
  return cap.Stdout();
}

TEST(Printers, StepLines) {
  ScopedEnv debug("DEBUG", "");
  EXPECT_EQ(captured([] { lic(kBullet, 0, "Resolving the theme's name"); }),
            "\x1b[34m•" + R + " Resolving the theme's name\n");
  EXPECT_EQ(captured([] { lic(kBullet, 1, "x"); }), "  \x1b[36m•" + R + " x\n");
  EXPECT_EQ(captured([] { lic(kBullet, 4, "x"); }), "        \x1b[38;2;241;109;12m•" + R + " x\n");
  EXPECT_EQ(captured([] { lic(kBullet, 9, "x"); }),
            std::string(18, ' ') + "\x1b[97m•" + R + " x\n");
  EXPECT_EQ(captured([] { lic(kBullet, 0, "  %s  ", "word"); }), "\x1b[34m•" + R + " word\n");
  EXPECT_EQ(captured([] { lic(kBullet, 0, "%s", "100% sure"); }), "\x1b[34m•" + R + " 100% sure\n");
  EXPECT_EQ(captured([] { lic(kBullet, 0, "[yellow]  %s  ", "x"); }),
            "\x1b[34m•" + R + " \x1b[33m  x" + R + "\n");
}

// Markup is expanded in the printer's own format text only: an argument's
// tags stay as they are and its controls are made visible, in every printer.
TEST(Printers, ArgumentsAreNeverMarkupNorControls) {
  ScopedEnv debug("DEBUG", "");
  const std::string hostile = "[red]dark\x1b[2J\u200b";
  const std::string shown = "[red]dark\\e[2J<U+200B>";
  EXPECT_EQ(captured([&] { lic(kBullet, 0, "No velum.yaml: %s/ goes here", hostile); }),
            "\x1b[34m•" + R + " No velum.yaml: " + shown + "/ goes here\n");
  EXPECT_EQ(captured([&] { lic(kBullet, 0, "[bold]%s", hostile); }),
            "\x1b[34m•" + R + " \x1b[1m" + shown + R + "\n");
  EXPECT_EQ(captured([&] { warn("%s", hostile); }), "\x1b[33m\x1b[1m" + shown + "\n" + R);
  EXPECT_EQ(captured([&] { showError("%s", hostile); }), "\x1b[31m\x1b[1m" + shown + "\n" + R);
  // A styled argument made by velum itself keeps its style.
  EXPECT_EQ(captured([] { lic(kBullet, 0, "to %s", FmtArg::Styled("\x1b[1mp" + R)); }),
            "\x1b[34m•" + R + " to \x1b[1mp" + R + "\n");
}

TEST(Printers, WarningsKeepTagsInArguments) {
  ScopedEnv debug("DEBUG", "");
  EXPECT_EQ(
      captured([] {
        warn("This theme is marked as incompatible with %s. Things might not work.", "windows");
      }),
      "\x1b[33m\x1b[1mThis theme is marked as incompatible with windows. Things might not work.\n" +
          R);
  EXPECT_EQ(captured([] { warn("%s", "[bold]"); }), "\x1b[33m\x1b[1m[bold]\n" + R);
  EXPECT_EQ(captured([] { showError("oops"); }), "\x1b[31m\x1b[1moops\n" + R);
  EXPECT_EQ(captured([] { d("hidden"); }), "");
}

TEST(Printers, DebugMode) {
  ScopedEnv debug("DEBUG", "0");
  EXPECT_EQ(captured([] { lic(kBullet, 3, "Resolving"); }), "[  LOG  ] Resolving\n");
  EXPECT_EQ(captured([] { d("typ is %s", "git"); }), "\x1b[2m[ DEBUG ] typ is git\n" + R);
  EXPECT_EQ(captured([] { warn("w"); }), "\x1b[33m\x1b[1m[WARNING] w\n" + R);
  EXPECT_EQ(captured([] { showError("e"); }), "\x1b[31m\x1b[1m[ ERROR ] e\n" + R);
}

}  // namespace
}  // namespace velum
