#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/testing.h"
#include "theme/templates.h"

namespace velum {
namespace {

using testing::ScopedEnv;

struct TemplateCase {
  std::string templ;
  std::string os;
  std::string variant;
  std::map<std::string, std::string> osNames;
  std::string rendered;
  bool warns;
};

TEST(RenderFileTemplate, Cases) {
  ScopedEnv debug("DEBUG", "");
  const TemplateCase cases[] = {
      {"userChrome-{{os}}.css", "windows", "", {}, "userChrome-windows.css", false},
      {"userChrome-{{os}}.css", "windows", "", {{"windows", "win"}}, "userChrome-win.css", false},
      {"userChrome-{{os}}.css", "windows", "", {{"windows", ""}}, "userChrome-windows.css", false},
      {"userChrome-{{os}}.css", "linux", "", {{"windows", "win"}}, "userChrome-linux.css", false},
      {"{{variant}}/userChrome.css", "linux", "dark", {}, "dark/userChrome.css", false},
      {"{{variant}}/userChrome.css", "linux", "", {}, "/userChrome.css", true},
      {" {{variant}}.css ", "linux", "", {}, " .css ", true},
      {"{{ variant }}.css", "linux", "", {}, ".css", false},
      {"{{{variant}}}.css", "linux", "", {}, ".css", true},
      {"{{variant}}.css", "linux", "a&b", {}, "a&amp;b.css", false},
      {"{{{variant}}}.css", "linux", "a&b", {}, "a&b.css", false},
      {"{{&variant}}.css", "linux", "a&b", {}, "a&b.css", false},
      {"{{variant}}", "linux", "<\"'>", {}, "&lt;&#34;&#39;&gt;", false},
      {"{{theme}}.css", "linux", "dark", {}, ".css", false},
      {"  no tags here  ", "linux", "", {}, "  no tags here  ", false},
      {"{{#variant}}v/{{variant}}/{{/variant}}x.css", "linux", "dark", {}, "v/dark/x.css", false},
      {"{{#variant}}v/{{variant}}/{{/variant}}x.css", "linux", "", {}, "x.css", true},
      {"{{^variant}}plain{{/variant}}.css", "linux", "", {}, "plain.css", false},
      {"{{^variant}}plain{{/variant}}.css", "linux", "dark", {}, ".css", false},
      {"{{! a comment }}a.css", "linux", "", {}, "a.css", false},
      // Templates that cannot be parsed give the renderer's error text.
      {"{{variant", "linux", "dark", {}, "Unclosed tag at 0", false},
      {"a{{/variant}}", "linux", "dark", {}, "Unopened section \"variant\" at 1", false},
      {"{{#os}}x", "linux", "dark", {}, "Unclosed section \"os\" at 0", false},
      {"ab{{}}", "linux", "dark", {}, "Empty tag at 2", false},
      {"{{ }}", "linux", "dark", {}, "Empty tag at 0", false},
      {"{{{}}}", "linux", "dark", {}, "Empty tag at 0", false},
      {"{{#}}{{/}}", "linux", "dark", {}, "Empty tag at 0", false},
  };
  for (const TemplateCase& c : cases) {
    SCOPED_TRACE(c.templ + " / " + c.variant);
    Variant variant;
    variant.Name = c.variant;
    testing::CaptureOutput out;
    std::string rendered = RenderFileTemplate(c.templ, c.os, variant, c.osNames);
    std::string printed = out.Stdout();
    EXPECT_EQ(rendered, c.rendered);
    if (c.warns) {
      EXPECT_THAT(printed, ::testing::HasSubstr(QuoteText(c.templ) +
                                                " uses {{variant}} which is empty\n\n"));
    } else {
      EXPECT_EQ(printed, "");
    }
  }
}

TEST(RenderFileTemplate, WarnsBeforeRendering) {
  ScopedEnv debug("DEBUG", "");
  Variant none;
  testing::CaptureOutput out;
  std::string rendered = RenderFileTemplate("{{variant}}{{", "linux", none, {});
  EXPECT_THAT(out.Stdout(), ::testing::HasSubstr("uses {{variant}} which is empty"));
  EXPECT_EQ(rendered, "Unclosed tag at 11");
}

}  // namespace
}  // namespace velum
