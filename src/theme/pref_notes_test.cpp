#include "theme/pref_notes.h"

#include <gtest/gtest.h>

namespace velum {
namespace {

constexpr const char* kUserJS = R"(/*//////////////////////
  My Theme banner
\\/////////////////////*/

// ** Theme Options ***********************************
// Fill SVG Color
user_pref("svg.fill", true);

/* nav bar */
user_pref("t.navbar.autohide", false);
user_pref("t.navbar.position", "top"); // top or bottom
user_pref("t.navbar.float",   false);  /* floats */

// == Tabs =====================================================
// The rows below collide.
// See the wiki.
user_pref("t.tab.one", true);
// user_pref("t.tab.two", true); // Photon
// user_pref("t.tab.three", true);

//
user_pref("t.tab.four", 'it\'s');
// velum: set below: user_pref("t.tab.five", "theme"); // five
// velum: options set with `velum set` (they override the lines above)
user_pref("t.tab.five", "mine");
user_pref("t.velum.only", true);
// velum: end of the options set with `velum set`
)";

TEST(PrefNotes, DescriptionsAndValues) {
  auto notes = ReadPrefNotes(kUserJS);
  struct Case {
    const char* name;
    const char* description;
    std::optional<std::string> value;
  };
  const std::vector<Case> cases = {
      {"svg.fill", "Fill SVG Color", "true"},
      {"t.navbar.autohide", "nav bar", "false"},          // the comment right above
      {"t.navbar.position", "top or bottom", "\"top\""},  // the comment at the line's end
      {"t.navbar.float", "floats", "false"},
      {"t.tab.one", "The rows below collide. See the wiki.", "true"},
      {"t.tab.two", "Photon", std::nullopt},  // commented out: no value
      {"t.tab.three", "The rows below collide. See the wiki.", std::nullopt},
      {"t.tab.four", "", "'it\\'s'"},       // a heading describes none
      {"t.tab.five", "five", "\"theme\""},  // behind velum's mark: the theme's line
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(notes.contains(c.name)) << c.name;
    EXPECT_EQ(notes[c.name].description, c.description) << c.name;
    EXPECT_EQ(notes[c.name].value, c.value) << c.name;
  }
  EXPECT_FALSE(notes.contains("t.velum.only"));  // velum's block is not the theme's
  EXPECT_EQ(notes.size(), cases.size());
}

TEST(PrefNotes, HeadingsNameGroupsAcrossParagraphs) {
  auto notes = ReadPrefNotes(
      "// -- Sidebar --\n// Paragraph title\nuser_pref(\"s.a\", 1);\nuser_pref(\"s.b\", 2);\n\n"
      "user_pref(\"s.c\", 3);\r\n");
  EXPECT_EQ(notes["s.a"].description, "Paragraph title");
  EXPECT_EQ(notes["s.b"].description, "Paragraph title");
  EXPECT_EQ(notes["s.c"].description, "");
  EXPECT_EQ(notes["s.c"].heading, "Sidebar");
  EXPECT_EQ(notes["s.a"].heading, "Sidebar");
  EXPECT_EQ(notes["s.c"].value, "3");
}

}  // namespace
}  // namespace velum
