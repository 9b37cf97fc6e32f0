#include "platform/terminal.h"

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include "base/format.h"
#include "base/text.h"
#include "support/pty.h"

namespace velum {
namespace {

using testing::PtyRun;
using testing::PtyStep;
using testing::RunInPty;

TEST(PromptTest, WithoutTerminalTheDefaultIsTakenAtOnce) {
  testing::NoTerminalInput noTerminal;
  EXPECT_FALSE(StdinIsTerminal());
  EXPECT_TRUE(AskYesNo("Go?", true));
  EXPECT_FALSE(AskYesNo("Go?", false));
  EXPECT_EQ(AskSelect("Pick", {"a", "b"}, false), "");
  EXPECT_TRUE(AskMultiSelect("Pick", {"a", "b"}, true).empty());
}

// Whether the terminal is back in its usual (line-buffered, echoing) mode.
std::string terminalMode() {
  struct termios t {};
  if (tcgetattr(0, &t) != 0) return "no terminal";
  return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG) ? "restored" : "raw";
}

PtyRun askYesNo(bool defaultYes, std::vector<PtyStep> steps) {
  return RunInPty(
      [defaultYes] {
        bool yes = AskYesNo("Run this command? echo hi", defaultYes);
        return std::string(yes ? "yes" : "no") + " " + terminalMode();
      },
      steps);
}

TEST(PromptTest, YesNoAnswers) {
  struct Case {
    bool defaultYes;
    std::string keys;
    std::string want;
  } cases[] = {
      {false, "y\r", "yes"},       {false, "YES\r", "yes"}, {false, "Yes\r", "yes"},
      {true, "n\r", "no"},         {true, "No\r", "no"},    {false, "\r", "no"},
      {true, "\r", "yes"},         {false, " y \r", "yes"}, {false, "x\x7fy\r", "yes"},
      {true, "\x03", "yes"},       {false, "\x03", "no"},   {true, "\x04", "yes"},
      {false, "\x1b[Ay\r", "yes"},
  };
  for (const auto& c : cases) {
    const char* hint = c.defaultYes ? "(Y/n)" : "(y/N)";
    PtyRun run = askYesNo(c.defaultYes, {{hint, c.keys}});
    ASSERT_FALSE(run.stalled) << QuoteText(c.keys) << run.screen;
    EXPECT_EQ(run.result, c.want + " restored") << QuoteText(c.keys) << run.screen;
    EXPECT_NE(run.screen.find("Run this command? echo hi"), std::string::npos);
  }
}

TEST(PromptTest, YesNoAsksAgainAfterAnInvalidAnswer) {
  PtyRun run = askYesNo(false, {{"(y/N)", "maybe\r"}, {"not a valid answer", "y\r"}});
  ASSERT_FALSE(run.stalled) << run.screen;
  EXPECT_EQ(run.result, "yes restored");
  EXPECT_NE(run.screen.find("\"maybe\" is not a valid answer"), std::string::npos);
}

TEST(PromptTest, YesNoShowsTheAnswer) {
  PtyRun run = askYesNo(false, {{"(y/N)", "y\r"}});
  ASSERT_FALSE(run.stalled);
  EXPECT_NE(run.screen.find("Yes"), std::string::npos) << run.screen;
}

const std::vector<std::string> kChoices = {"alpha", "beta", "gamma"};

TEST(PromptTest, SelectAnswers) {
  struct Case {
    bool vim;
    std::string keys;
    std::string want;
  } cases[] = {
      {false, "\r", "alpha"},
      {false, "\x1b[B\r", "beta"},
      {false, "\x1b[B\x1b[B\x1b[B\r", "alpha"},  // wraps round
      {false, "\x1b[A\r", "gamma"},
      {false, "\x1b[B\x1b[B\x1b[A\r", "beta"},
      {false, "\x1bOB\r", "beta"},
      {false, "\x1b[F\r", "gamma"},
      {true, "j\r", "beta"},
      {true, "jjk\r", "beta"},
      {false, "j\r", "alpha"},  // j is only a key in vi mode
      {false, "\x1b[B\x03", ""},
      {false, "\x04", ""},
  };
  for (const auto& c : cases) {
    PtyRun run = RunInPty(
        [&c] { return AskSelect("Pick a profile", kChoices, c.vim) + "|" + terminalMode(); },
        {{"gamma", c.keys}});
    ASSERT_FALSE(run.stalled) << QuoteText(c.keys) << run.screen;
    EXPECT_EQ(run.result, c.want + "|restored") << QuoteText(c.keys);
    EXPECT_NE(run.screen.find("Pick a profile"), std::string::npos);
    EXPECT_NE(run.screen.find("❯"), std::string::npos);
  }
}

TEST(PromptTest, MultiSelectAnswers) {
  struct Case {
    bool vim;
    std::string keys;
    std::string want;
  } cases[] = {
      {false, "\r", ""},
      {false, " \r", "alpha"},
      {false, " \x1b[B\x1b[B \r", "alpha,gamma"},
      {false, "\x1b[B\x1b[B \x1b[A\x1b[A \r", "alpha,gamma"},  // list order
      {false, "  \r", ""},                                     // toggled twice
      {true, "j \r", "beta"},
      {true, "k \r", "gamma"},
      {false, " \x03", ""},
      {false, " \x04", ""},
  };
  for (const auto& c : cases) {
    PtyRun run = RunInPty(
        [&c] {
          return Join(AskMultiSelect("Pick profiles", kChoices, c.vim), ",") + "|" + terminalMode();
        },
        {{"gamma", c.keys}});
    ASSERT_FALSE(run.stalled) << QuoteText(c.keys) << run.screen;
    EXPECT_EQ(run.result, c.want + "|restored") << QuoteText(c.keys);
    EXPECT_NE(run.screen.find("◯"), std::string::npos);
  }
}

TEST(PromptTest, MultiSelectStartsWithTheTickedChoicesChosen) {
  struct Case {
    std::vector<bool> ticked;
    std::string keys;
    std::string want;
  } cases[] = {
      {{true, false, false}, "\r", "alpha"},
      {{true, false, false}, " \r", ""},  // unticked
      {{false, true, true}, "\x1b[B \r", "gamma"},
      {{true}, "\x1b[A \r", "alpha,gamma"},  // a short list ticks only its own
      {{true, false, false}, "\x04", ""},    // not answered: nothing
  };
  for (const auto& c : cases) {
    PtyRun run = RunInPty(
        [&c] { return Join(AskMultiSelect("Pick profiles", kChoices, false, c.ticked), ","); },
        {{"gamma", c.keys}});
    ASSERT_FALSE(run.stalled) << QuoteText(c.keys) << run.screen;
    EXPECT_EQ(run.result, c.want) << QuoteText(c.keys);
    EXPECT_NE(run.screen.find("◉"), std::string::npos);
  }
  testing::NoTerminalInput noTerminal;
  EXPECT_TRUE(AskMultiSelect("Pick", {"a", "b"}, false, {true, true}).empty());
}

TEST(PromptTest, MultiSelectMarksChosenLines) {
  PtyRun run = RunInPty([] { return Join(AskMultiSelect("Pick", kChoices, false), ","); },
                        {{"gamma", " "}, {"◉", "\r"}});
  ASSERT_FALSE(run.stalled) << run.screen;
  EXPECT_EQ(run.result, "alpha");
}

TEST(PromptTest, LongListsScroll) {
  std::vector<std::string> many;
  for (int i = 0; i < 30; ++i) many.push_back("choice-" + std::to_string(i + 100));
  std::string keys;
  for (int i = 0; i < 25; ++i) keys += "\x1b[B";
  PtyRun run = RunInPty([&many] { return AskSelect("Pick", many, false); },
                        {{"choice-109", keys}, {"choice-125", "\r"}});
  ASSERT_FALSE(run.stalled) << run.screen;
  EXPECT_EQ(run.result, "choice-125");
  // The first frame (before the first redraw) shows only a page of the list.
  std::string first = run.screen.substr(0, run.screen.find("\x1b[J"));
  EXPECT_NE(first.find("choice-109"), std::string::npos);
  EXPECT_EQ(first.find("choice-110"), std::string::npos);
}

TEST(PromptTest, EmptyChoiceListAsksNothing) {
  PtyRun run = RunInPty([] { return AskSelect("Pick", {}, false) + "|"; }, {});
  EXPECT_EQ(run.result, "|");
  EXPECT_EQ(run.screen.find("Pick"), std::string::npos);
}

}  // namespace
}  // namespace velum

namespace velum {
namespace {

// The checklist's answer as "name=on|off|value,..." (or "left"), with the
// terminal's mode.
std::string checklistAnswer(const std::string& keysNote) {
  std::vector<ChecklistItem> items = {
      {.name = "t.one", .description = "first switch", .isSwitch = true},
      {.name = "t.two", .description = "second", .isSwitch = true, .on = true},
      {.name = "t.pos",
       .description = "where it goes",
       .value = "top",
       .values = {"top", "bottom", "left"},
       .isText = true},
  };
  auto edited = AskChecklist("Options", items, false);
  std::string out;
  if (!edited) return "left|" + terminalMode();
  for (const auto& item : *edited) {
    if (!out.empty()) out += ",";
    out += item.name + "=" + (item.isSwitch ? (item.on ? "on" : "off") : item.value);
  }
  return out + "|" + terminalMode();
}

TEST(PromptTest, ChecklistAnswers) {
  struct Case {
    std::string keys;
    std::string want;
  } cases[] = {
      {"\r", "t.one=off,t.two=on,t.pos=top"},
      {"\x1b[B \x1b[B \x1b[A\x1b[A\r", "t.one=on,t.two=off,t.pos=top"},
      {"\x1b[B\x1b[B\x1b[B\r\x1b[B\x1b[B\r\x1b[H\r", "t.one=off,t.two=on,t.pos=left"},
      {"/GOES\r\r\x1b[B\r\x1b[A\r", "t.one=off,t.two=on,t.pos=bottom"},  // by description
      {"/second\r \x1b[A\r", "t.one=off,t.two=off,t.pos=top"},
      {"/t.\x7f\x7fzzz\x1b\x1b[B \x1b[A\r", "t.one=on,t.two=on,t.pos=top"},  // filter dropped
      {"\x1b", "left"},                                         // nothing changed: no question
      {"\x1b[B \x1by", "left"},                                 // changes dropped when asked
      {"\x1b[B \x1bn\x1b[A\r", "t.one=on,t.two=on,t.pos=top"},  // kept, then saved
      {"\x1b[B \x1b\x03", "left"},
      {"\x1b[B \x04", "left"},
      {"\x1b[B \x03", "left"},
      // A second "/" starts a new filter rather than adding to the old one.
      {"/one\r/two\r \x1b[A\r", "t.one=off,t.two=off,t.pos=top"},
      // The cursor stays on its entry when the filter changes or goes.
      {"\x1b[B\x1b[B\x1b[B/pos\x1b\r\x1b[B\r\x1b[H\r", "t.one=off,t.two=on,t.pos=bottom"},
      {"\x1b[B\x1b[B/t.\r\x1b \x1b[H\r", "t.one=off,t.two=off,t.pos=top"},
      // A text entry takes a typed value.
      {"\x1b[A\r\x1b[F\r\x7f\x7f\x7fmid\r\x1b[H\r", "t.one=off,t.two=on,t.pos=mid"},
      {"\x1b[A\r\x1b[F\rxyz\x1b\x1b[H\r", "t.one=off,t.two=on,t.pos=top"},
  };
  for (const auto& c : cases) {
    PtyRun run = RunInPty([&c] { return checklistAnswer(c.keys); }, {{"done", c.keys}});
    ASSERT_FALSE(run.stalled) << QuoteText(c.keys) << run.screen;
    EXPECT_EQ(run.result, c.want + "|restored") << QuoteText(c.keys);
  }
}

// What a frame of the checklist shows: the text after the last clearing of
// the screen below the cursor before `before`, up to the end of the line
// that holds it, without colours.
std::string frameBefore(const std::string& screen, const std::string& before) {
  size_t shown = screen.rfind(before);
  size_t at = screen.rfind("\x1b[J", shown);
  size_t end = screen.find('\r', shown);
  std::string frame = at == std::string::npos ? screen.substr(0, end)
                                              : screen.substr(at + 3, end - at - 3);
  std::string plain;
  for (size_t i = 0; i < frame.size(); ++i) {
    if (frame[i] == '\x1b' && i + 1 < frame.size() && frame[i + 1] == '[') {
      size_t j = i + 2;
      while (j < frame.size() && !(frame[j] >= 0x40 && frame[j] <= 0x7e)) ++j;
      i = j;
      continue;
    }
    if (frame[i] != '\r') plain += frame[i];
  }
  return plain;
}

// A long list on an 80-column terminal: the key hint takes two lines that
// fit and say how to save, and "done" stays in view at the end of the list.
TEST(PromptTest, ChecklistHintFitsAndDoneStaysInView) {
  auto body = [] {
    std::vector<ChecklistItem> items;
    for (int i = 0; i < 40; ++i) {
      items.push_back({.name = "theme.option-" + std::to_string(i),
                       .description = "a description long enough to need cutting at the edge of "
                                      "the terminal, as real ones often are",
                       .isSwitch = true});
    }
    auto edited = AskChecklist("Options of profile default-release (theme lepton)", items, true);
    return std::string(edited ? "saved" : "left");
  };
  PtyRun run = RunInPty(
      body, {{"done", "\x1b[F"}, {"option-39", " "}, {"saves 1 change", "\x1b"}, {"Drop", "y"}});
  ASSERT_FALSE(run.stalled) << run.screen;
  EXPECT_EQ(run.result, "left");
  std::string frame = frameBefore(run.screen, "Drop 1 change and leave?");
  auto lines = Split(frame, "\n");
  size_t hint = 0;
  while (hint < lines.size() && lines[hint].find("move") == std::string::npos) ++hint;
  ASSERT_LT(hint + 1, lines.size()) << frame;
  EXPECT_NE(lines[hint + 1].find("enter on \"done\" saves"), std::string::npos) << frame;
  for (const auto& line : lines) EXPECT_LE(DisplayWidth(line), 79u) << line;
  EXPECT_NE(frame.find("done  (saves 1 change)"), std::string::npos) << frame;
  EXPECT_NE(frame.find("option-39"), std::string::npos) << frame;
}

}  // namespace
}  // namespace velum
