#include "theme/mustache_render.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

TEST(RenderMustache, ValuesAndEscaping) {
  std::map<std::string, std::string> values{{"profile_path", "/p/a&b 'x'"},
                                            {"firefox_version", "91.0"}};
  EXPECT_EQ(RenderMustache("echo {{profile_path}} {{firefox_version}}", values),
            "echo /p/a&amp;b &#39;x&#39; 91.0");
  EXPECT_EQ(RenderMustache("echo \"{{{profile_path}}}\"", values), "echo \"/p/a&b 'x'\"");
  EXPECT_EQ(RenderMustache("{{variant}}|", values), "|");
  EXPECT_EQ(RenderMustache("line\n{{firefox_version}}\n", values), "line\n91.0\n");
  EXPECT_EQ(RenderMustache("", values), "");
}

TEST(RenderMustache, DeeplyNestedSectionsAreRefused) {
  std::string deep, delimited = "{{=<% %>=}}";
  for (int i = 0; i < 50000; ++i) {
    deep += "{{#os}}";
    delimited += "<%#os%>";
  }
  EXPECT_EQ(RenderMustache(deep + "x", {{"os", "linux"}}), "Sections nested deeper than 32 at 224");
  EXPECT_NE(RenderMustache(delimited, {{"os", "linux"}}).find("Sections nested deeper than 32"),
            std::string::npos);
  std::string fine;
  for (int i = 0; i < 32; ++i) fine = "{{#os}}" + fine + "{{/os}}";
  EXPECT_EQ(RenderMustache("{{#os}}x{{/os}}" + fine, {{"os", "linux"}}), "x");
}

// Too long, too deep or broken: said before the template is parsed, for
// hooks (which only check) as for paths (which render).
TEST(MustacheTemplateError, BoundsComeBeforeParsing) {
  std::string deep;
  for (int i = 0; i < 70000; ++i) deep += "{{#a}}";
  struct Case {
    std::string templ, want;
  } cases[] = {
      {"echo {{profile_path}}", ""},
      {"{{#os}}{{#os}}x{{/os}}{{/os}}", ""},
      {"", ""},
      {deep, "Sections nested deeper than 32 at 192"},
      {std::string(kMaxTemplateBytes, 'x'), ""},
      {std::string(kMaxTemplateBytes + 1, 'x'), "Template longer than 65536 bytes"},
      {"{{}}", "Empty tag at 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MustacheTemplateError(c.templ), c.want) << c.templ.substr(0, 40);
    if (!c.want.empty()) {
      EXPECT_EQ(RenderMustache(c.templ, {}), c.want);
    }
  }
  EXPECT_NE(MustacheTemplateError("{{#a}}x"), "");  // the parser's own error
}

}  // namespace
}  // namespace velum
