// The theme's banner, manifest source and closing message.
#include "console/presentation.h"
#include "console/colour.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "console/markdown.h"
#include "console/yaml_highlight.h"
#include "support/golden.h"
#include "support/testing.h"
#include "support/unset_env.h"

namespace velum {
namespace {

// These tests check the colour sequences themselves, whatever the output
// is written to.
const bool colourAlways = (SetColourChoice(ColourChoice::Always), true);

using namespace velum::testing;

const std::string kGitHost = "https://github.com/";

ThemeIntro Dusk() {
  return {.name = "dusk",
          .tag = "v2.1",
          .author = "nightowl",
          .downloadAt = "https://github.com/nightowl/dusk",
          .description =
              "A calm theme with **rounded** tabs.\n\n- compact toolbar\n"
              "- dark and light variants\n"};
}

std::string Banner(const ThemeIntro& theme, int level = 0, const std::string& gitHost = kGitHost) {
  CaptureOutput capture;
  intro(theme, level, gitHost);
  return capture.Stdout();
}

// The title line alone (the banner's second line).
std::string Title(const ThemeIntro& theme, const std::string& gitHost = kGitHost) {
  ThemeIntro t = theme;
  t.description.clear();
  std::string out = Banner(t, 0, gitHost);
  return out.substr(1, out.size() - 3);
}

TEST(Intro, Golden) {
  ScopedEnv debug("DEBUG", "");
  std::string out = Banner(Dusk());
  ExpectGolden("src/console/testdata/banner.golden", out);

  std::string title =
      "\x1b[2mInstalling \x1b[0m\x1b[34m\x1b[1mdusk\x1b[0m \x1b[34mv2.1\x1b[0m"
      "\x1b[2m\x1b[3m by \x1b[0m\x1b[34m\x1b[3mnightowl\x1b[0m";
  std::string gutter = "\x1b[34m│\x1b[0m";
  ASSERT_TRUE(out.starts_with("\n" + title + "\n\n" + gutter)) << out;
  ASSERT_TRUE(out.ends_with("\n\n"));
  // One bar per rendered line that is not blank, the line trimmed.
  std::string body = out.substr(title.size() + 3, out.size() - title.size() - 4);
  std::vector<std::string> want;
  for (const std::string& line : Split(*RenderMarkdown(Dusk().description, "dark"), "\n")) {
    if (!TrimSpace(line).empty()) want.push_back(gutter + TrimSpace(line));
  }
  EXPECT_EQ(body, Join(want, "\n") + "\n");
  EXPECT_EQ(want.size(), 3u);
}

TEST(Intro, WithoutDescription) {
  ScopedEnv debug("DEBUG", "");
  ThemeIntro theme = Dusk();
  theme.description = "";
  std::string out = Banner(theme);
  EXPECT_EQ(out, "\n" + Title(theme) + "\n\n");
}

// Blank renderings leave out every bar but keep the three line breaks.
TEST(Intro, BlankRendering) {
  ScopedEnv debug("DEBUG", "");
  ThemeIntro theme = Dusk();
  for (const char* description : {"<!-- nothing to see -->", "   ", "\n\n"}) {
    theme.description = description;
    EXPECT_EQ(Banner(theme), "\n" + Title(theme) + "\n\n\n") << description;
  }
}

TEST(Intro, VersionTags) {
  ScopedEnv debug("DEBUG", "");
  struct {
    const char* tag;
    bool shown;
  } cases[] = {
      {"v1.0", true},       {"v.", true},      {"v2", true},       {"1.0", false},
      {"v1.0-beta", false}, {"V1.0", false},   {"release", false}, {"v", false},
      {"", false},          {"v1.0\n", false}, {"xv1.0", false},
  };
  for (const auto& c : cases) {
    ThemeIntro theme = Dusk();
    theme.tag = c.tag;
    std::string tagText = std::string(" \x1b[34m") + c.tag + "\x1b[0m";
    EXPECT_EQ(Title(theme).find(tagText) != std::string::npos, c.shown) << c.tag;
  }
}

TEST(Intro, Author) {
  ScopedEnv debug("DEBUG", "");
  struct {
    const char* name;
    std::string author;
    std::string downloadAt;
    std::string gitHost;
    std::string shown;  // empty: no " by "
  } cases[] = {
      {"owner from the git host", "", "https://github.com/nightowl/dusk", kGitHost, "nightowl"},
      {"trailing slash: six pieces", "", "https://github.com/nightowl/dusk/", kGitHost, ""},
      {"another host", "", "https://gitlab.com/nightowl/dusk", kGitHost, ""},
      {"explicit author wins", "Jane", "https://github.com/nightowl/dusk", kGitHost, "Jane"},
      {"host with a port", "", "git://127.0.0.1:9418/owl/dusk", "git://127.0.0.1:9418/", "owl"},
      {"no address", "", "", kGitHost, ""},
  };
  for (const auto& c : cases) {
    ThemeIntro theme = Dusk();
    theme.author = c.author;
    theme.downloadAt = c.downloadAt;
    std::string title = Title(theme, c.gitHost);
    if (c.shown.empty()) {
      EXPECT_EQ(title.find(" by "), std::string::npos) << c.name;
    } else {
      EXPECT_TRUE(title.ends_with("\x1b[2m\x1b[3m by \x1b[0m\x1b[34m\x1b[3m" + c.shown + "\x1b[0m"))
          << c.name;
    }
  }
}

TEST(Intro, IndentationLevel) {
  ScopedEnv debug("DEBUG", "");
  std::string out = Banner(Dusk(), 1);
  std::vector<std::string> lines = Split(out, "\n");
  ASSERT_GE(lines.size(), 6u);
  EXPECT_TRUE(lines[1].starts_with("  \x1b[2mInstalling ")) << lines[1];
  size_t bars = 0;
  for (const std::string& line : lines) {
    if (line.find("│") == std::string::npos) continue;
    EXPECT_TRUE(line.starts_with("  \x1b[34m│\x1b[0m")) << line;
    ++bars;
  }
  EXPECT_EQ(bars, 3u);
}

// Texts are written as they are: "%" is no format, a tag is no markup.
TEST(Intro, TextsAreNotFormats) {
  ScopedEnv debug("DEBUG", "");
  ThemeIntro theme = Dusk();
  theme.name = "100% dark %s%d";
  theme.author = "%v";
  std::string title = Title(theme);
  EXPECT_NE(title.find("\x1b[1m100% dark %s%d\x1b[0m"), std::string::npos) << title;
  EXPECT_NE(title.find("\x1b[3m%v\x1b[0m"), std::string::npos) << title;
  theme.name = "[red]dusk";
  theme.author = "[blink_fast]\x1b[5mnight";
  title = Title(theme);
  EXPECT_NE(title.find("\x1b[1m[red]dusk\x1b[0m"), std::string::npos) << title;
  EXPECT_NE(title.find("\x1b[3m[blink_fast]\\e[5mnight\x1b[0m"), std::string::npos) << title;
}

TEST(Intro, DebugLines) {
  {
    ScopedEnv debug("DEBUG", "1");
    std::string out = Banner(Dusk());
    EXPECT_NE(out.find("[ DEBUG ] urlParts is []string{\"https:\", \"\", \"github.com\", "
                       "\"nightowl\", \"dusk\"}\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[ DEBUG ] gutter is \"\\x1b[34m│\\x1b[0m\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[ DEBUG ] splitted is []string{\"\", \""), std::string::npos) << out;
  }
  ScopedEnv debug("DEBUG", "");
  EXPECT_EQ(Banner(Dusk()).find("DEBUG"), std::string::npos);
}

TEST(ShowSource, HeaderAndHighlightedText) {
  std::string raw = "name: 100%\ntag: v1  # x\n";
  CaptureOutput capture;
  showSource("dusk", raw);
  EXPECT_EQ(capture.Stdout(),
            "\n\x1b[3m\x1b[2mdusk's manifest\x1b[0m\n" + HighlightYAML(raw) + "\n");
}

TEST(ShowMessage, StyleFromColorScheme) {
  const std::string message = "Thanks for installing **Dusk**!\n\n> Restart Firefox.";
  std::string dark = *RenderMarkdown(message, "dark") + "\n";
  std::string light = *RenderMarkdown(message, "light") + "\n";
  ASSERT_NE(dark, light);
  struct {
    const char* scheme;  // nullptr: unset
    const std::string& want;
  } cases[] = {
      {"light", light}, {"dark", dark},      {"Light", dark},
      {"", dark},       {"solarized", dark}, {nullptr, dark},
  };
  for (const auto& c : cases) {
    std::optional<ScopedEnv> set;
    std::optional<ScopedUnsetEnv> unset;
    if (c.scheme) {
      set.emplace("COLORSCHEME", c.scheme);
    } else {
      unset.emplace("COLORSCHEME");
    }
    CaptureOutput capture;
    Status status = ShowMessage(message);
    std::string out = capture.Stdout();
    EXPECT_TRUE(status.ok());
    EXPECT_EQ(out, c.want) << (c.scheme ? c.scheme : "unset");
  }
}

TEST(ShowMessage, NothingForNoMessage) {
  for (const char* message : {"", "  \n\t\n", "<!-- only a comment -->"}) {
    CaptureOutput capture;
    Status status = ShowMessage(message);
    EXPECT_EQ(capture.Stdout(), "") << message;
    EXPECT_TRUE(status.ok());
  }
}

}  // namespace
}  // namespace velum
