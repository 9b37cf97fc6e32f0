#include "firefox/constraint.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace velum {
namespace {

using testing::CaptureOutput;
using testing::ScopedEnv;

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
