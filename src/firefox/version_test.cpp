#include "firefox/version.h"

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

TEST(NewFirefoxVersionConstraint, ParsesTheFourKinds) {
  struct Case {
    std::string text, min, max, sentence;
  } cases[] = {
      {"89+", "89.x", "2147483647.2147483647", "version 89.x or higher"},
      {"89.0+", "89.0", "2147483647.2147483647", "version 89.0 or higher"},
      {"78-91", "78.x", "91.x", "78.x\u201391.x"},
      {"78.2-91.1", "78.2", "91.1", "78.2\u201391.1"},
      {"up to 91", "0.0", "91.x", "version 91.x or lower"},
      {"91", "91.x", "91.x", "91.x only"},
      {"91.2", "91.2", "91.2", "91.2 only"},
  };
  for (const Case& c : cases) {
    Result<FirefoxVersionConstraint> k = NewFirefoxVersionConstraint(c.text);
    ASSERT_TRUE(k.ok()) << c.text << ": " << k.error().text();
    EXPECT_EQ(k->min.String(), c.min) << c.text;
    EXPECT_EQ(k->max.String(), c.max) << c.text;
    EXPECT_EQ(k->sentence, c.sentence) << c.text;
  }
}

TEST(NewFirefoxVersionConstraint, ReportsWhatFailed) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {" 89+", R"(while parsing minimum constraint " 89+": while converting major segment: )"
               R"(parsing " 89": invalid syntax)"},
      {"80-90+", R"(while parsing minimum constraint "80-90+": while converting major segment: )"
                 R"(parsing "80-90": invalid syntax)"},
      {"up to 80-90", R"(while parsing lower bound of range constraint "up to 80-90": while )"
                      R"(converting major segment: parsing "up to 80": invalid syntax)"},
      {"78-x", R"(while parsing upper bound of range constraint "78-x": while converting )"
               R"(major segment: parsing "x": invalid syntax)"},
      {"up to x", R"(while parsing maximum constraint "up to x": while converting major )"
                  R"(segment: parsing "x": invalid syntax)"},
      {"78--91", R"(while parsing exact match constraint "78--91": while converting major )"
                 R"(segment: parsing "78--91": invalid syntax)"},
      {"91.0.2", R"(while parsing exact match constraint "91.0.2": while converting minor )"
                 R"(segment: parsing "0.2": invalid syntax)"},
  };
  for (const Case& c : cases) {
    Result<FirefoxVersionConstraint> k = NewFirefoxVersionConstraint(c.text);
    ASSERT_FALSE(k.ok()) << c.text;
    EXPECT_EQ(k.error().text(), c.error);
  }
}

TEST(FirefoxVersionConstraint, FulfilledBy) {
  struct Case {
    std::string constraint, version;
    bool fulfilled;
  } cases[] = {
      {"89+", "91.5", true},    {"89+", "88.9", false},    {"89.1+", "89.0", false},
      {"89.1+", "89.1", true},  {"78-91", "91.9", true},   {"78-91", "92.0", false},
      {"78-91", "77.9", false}, {"91.2", "91.3", false},   {"91.2", "91.2", true},
      {"91", "91.7", true},     {"up to 91", "0.0", true}, {"up to 91.1", "91.2", false},
  };
  for (const Case& c : cases) {
    Result<FirefoxVersionConstraint> k = NewFirefoxVersionConstraint(c.constraint);
    Result<FirefoxVersion> v = NewFirefoxVersion(c.version);
    ASSERT_TRUE(k.ok() && v.ok()) << c.constraint << " " << c.version;
    EXPECT_EQ(k->FulfilledBy(*v), c.fulfilled) << c.constraint << " " << c.version;
  }
}

TEST(FirefoxVersionConstraint, WritesDebugLines) {
  ScopedEnv debug("DEBUG", "1");
  struct Case {
    std::string constraint, version;
    std::vector<std::string> lines;
    std::vector<std::string> absent;
  } cases[] = {
      {"89+",
       "91.5",
       {"constraint type is minimum", "checking if 91.5 ∈ [89.x, 2147483647.2147483647]",
        "check that 91 <= 2147483647 or 91 = 2147483647 and 5 <= 2147483647"},
       {}},
      // The upper bound is only looked at when the lower one holds.
      {"78.1-91.1",
       "70.0",
       {"constraint type is range", "checking if 70.0 ∈ [78.1, 91.1]"},
       {"check that"}},
      {"up to 91", "80.0", {"constraint type is upto"}, {"check that"}},
      {"91.2",
       "91.2",
       {"constraint type is exact match", "check that 91 <= 91 or 91 = 91 and 2 <= 2"},
       {}},
  };
  for (const Case& c : cases) {
    CaptureOutput out;
    Result<FirefoxVersionConstraint> k = NewFirefoxVersionConstraint(c.constraint);
    ASSERT_TRUE(k.ok());
    (void)k->FulfilledBy(*NewFirefoxVersion(c.version));
    std::string text = out.Stdout();
    for (const std::string& line : c.lines) {
      EXPECT_NE(text.find("[ DEBUG ] " + line + "\n"), std::string::npos) << line << "\n" << text;
    }
    for (const std::string& part : c.absent) {
      EXPECT_EQ(text.find(part), std::string::npos) << part << "\n" << text;
    }
  }
}

}  // namespace
}  // namespace velum
