#include "firefox/firefox_version.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace velum {
namespace {

using testing::CaptureOutput;
using testing::ScopedEnv;

TEST(NewFirefoxVersion, ParsesVersionTexts) {
  struct Case {
    std::string text;
    std::string want;  // the version's String, or the error text
    bool ok;
  } cases[] = {
      {"91", "91.x", true},
      {"91.0", "91.0", true},
      {"91.5", "91.5", true},
      {"+91", "91.x", true},
      {"091.2", "91.2", true},
      {"91.x", "91.x", true},
      {"-5", "-5.x", true},
      {"91.X", R"(while converting minor segment: parsing "X": invalid syntax)", false},
      {"x", R"(while converting major segment: parsing "x": invalid syntax)", false},
      {"", R"(while converting major segment: parsing "": invalid syntax)", false},
      {"+", R"(while converting major segment: parsing "+": invalid syntax)", false},
      {" 91", R"(while converting major segment: parsing " 91": invalid syntax)", false},
      {"91.0.2", R"(while converting minor segment: parsing "0.2": invalid syntax)", false},
      {"-5.0", "version number cannot be negative", false},
      {"5.-1", "version number cannot be negative", false},
      {"9223372036854775807.0", "9223372036854775807.0", true},
      {"9223372036854775808",
       R"(while converting major segment: parsing "9223372036854775808": value out of range)",
       false},
  };
  for (const Case& c : cases) {
    Result<FirefoxVersion> v = NewFirefoxVersion(c.text);
    ASSERT_EQ(v.ok(), c.ok) << c.text;
    EXPECT_EQ(v.ok() ? v->String() : v.error().text(), c.want) << c.text;
  }
}

TEST(NewFirefoxVersion, WritesItsFragmentsAsDebugLine) {
  ScopedEnv debug("DEBUG", "1");
  CaptureOutput out;
  (void)NewFirefoxVersion("91");
  (void)NewFirefoxVersion("91.0.2");
  std::string text = out.Stdout();
  EXPECT_NE(text.find(R"(parsing version 91: fragments is []string{"91", "x"})"), std::string::npos)
      << text;
  EXPECT_NE(text.find(R"(parsing version 91.0.2: fragments is []string{"91", "0.2"})"),
            std::string::npos)
      << text;
}

TEST(FirefoxVersion, Compares) {
  struct Case {
    FirefoxVersion v, o;
    bool ge, le;
  } cases[] = {
      {{91, 5}, {91, 5}, true, true},   {{91, 5}, {91, 6}, false, true},
      {{92, 0}, {91, 9}, true, false},  {{91, -1}, {91, 9}, true, true},
      {{91, 9}, {92, -1}, false, true}, {{90, 9}, {91, 0}, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.v.GreaterOrEqual(c.o), c.ge) << c.v.String() << " " << c.o.String();
    EXPECT_EQ(c.v.LesserOrEqual(c.o), c.le) << c.v.String() << " " << c.o.String();
  }
}

}  // namespace
}  // namespace velum
