#include "console/printers.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace velum {
namespace {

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
  // Arguments are filled in before the markup is expanded.
  EXPECT_EQ(captured([] { lic(kBullet, 0, "%s", "[bold]b"); }),
            "\x1b[34m•" + R + " \x1b[1mb" + R + "\n");
  EXPECT_EQ(captured([] { lic(kBullet, 0, "%s", "100% sure"); }), "\x1b[34m•" + R + " 100% sure\n");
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
