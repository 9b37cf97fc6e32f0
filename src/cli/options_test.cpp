#include "cli/options.h"

#include <gtest/gtest.h>

#include "cli/usage.h"

namespace velum {
namespace {

// Each of `lines` is read by `shortcut` into exactly what the grammar makes
// of it, and ParseCommandLine takes it so.
void expectShortcutAgrees(std::optional<Options> (*shortcut)(const std::vector<std::string>&),
                          const std::vector<std::vector<std::string>>& lines) {
  for (const auto& args : lines) {
    SCOPED_TRACE(::testing::PrintToString(args));
    auto quick = shortcut(args);
    ASSERT_TRUE(quick.has_value());
    auto grammar = parseWithGrammar(args);
    ASSERT_EQ(grammar.kind, ParseOutcome::Kind::Parsed) << grammar.message;
    EXPECT_EQ(Sprintf("%#v", *quick), Sprintf("%#v", grammar.options));
    EXPECT_EQ(Sprintf("%#v", ParseCommandLine(args).options), Sprintf("%#v", grammar.options));
  }
}

TEST(CommandLine, AcceptedLines) {
  auto p =
      ParseCommandLine({"use", "nord", "dark", "-a", "--profiles=x,y", "--skip-manifest-source"});
  ASSERT_EQ(p.kind, ParseOutcome::Kind::Parsed) << p.message;
  const Options& o = p.options;
  EXPECT_TRUE(o.Bool("use"));
  EXPECT_FALSE(o.Bool("get"));
  EXPECT_EQ(o.Text("THEME_NAME"), "nord");
  EXPECT_EQ(o.Text("VARIANT"), "dark");
  EXPECT_TRUE(o.Bool("--all-profiles"));
  EXPECT_TRUE(o.Bool("--skip-manifest-source"));
  EXPECT_EQ(o.Text("--profiles"), "x,y");
  EXPECT_EQ(o.Text("--profiles-dir"), "");
  EXPECT_FALSE(o.Bool("THEME_NAME"));  // a text is no true/false
  EXPECT_EQ(o.Text("use"), "");        // and a switch no text

  auto g = ParseCommandLine({"get", "--all", "sometheme"});
  ASSERT_EQ(g.kind, ParseOutcome::Kind::Parsed) << g.message;
  EXPECT_TRUE(g.options.Bool("--all-profiles"));

  auto sp = ParseCommandLine({"--profiles", "a b", "use", "t"});
  ASSERT_EQ(sp.kind, ParseOutcome::Kind::Parsed);
  EXPECT_EQ(sp.options.Text("--profiles"), "a b");

  auto t = ParseCommandLine({"try", "nord", "dark", "--keep"});
  ASSERT_EQ(t.kind, ParseOutcome::Kind::Parsed) << t.message;
  EXPECT_TRUE(t.options.Bool("try"));
  EXPECT_FALSE(t.options.Bool("use"));
  EXPECT_TRUE(t.options.Bool("--keep"));
  EXPECT_EQ(t.options.Text("THEME_NAME"), "nord");
  EXPECT_EQ(t.options.Text("VARIANT"), "dark");

  auto v = ParseCommandLine({"version", "major"});
  ASSERT_EQ(v.kind, ParseOutcome::Kind::Parsed);
  EXPECT_EQ(v.options.Text("COMPONENT"), "major");
  EXPECT_TRUE(ParseCommandLine({"cache", "clear"}).options.Bool("clear"));
}

TEST(CommandLine, RejectedLines) {
  std::vector<std::vector<std::string>> bad = {
      {"-a", "version"},          {"version", "--all-profiles"}, {"cache"},      {"use"},
      {"use", "--pro", "x", "t"}, {"use", "t", "--profiles"},    {"frobnicate"}, {},
  };
  for (const auto& args : bad) {
    EXPECT_EQ(ParseCommandLine(args).kind, ParseOutcome::Kind::Invalid)
        << ::testing::PrintToString(args);
  }
  EXPECT_EQ(ParseCommandLine({"try"}).kind, ParseOutcome::Kind::Invalid);
  EXPECT_EQ(ParseCommandLine({"try", "t", "v", "extra"}).kind, ParseOutcome::Kind::Invalid);
}

TEST(CommandLine, VersionShortcutAgreesWithTheGrammar) {
  expectShortcutAgrees(parseVersionLine, {{"version"}, {"version", "minor"}, {"version", "x y"}});
  EXPECT_FALSE(parseVersionLine({"version", "-a"}).has_value());
  EXPECT_FALSE(parseVersionLine({"version", "a", "b"}).has_value());
  EXPECT_FALSE(parseVersionLine({"use", "x"}).has_value());
}

TEST(CommandLine, GetShortcutAgreesWithTheGrammar) {
  expectShortcutAgrees(parseGetLine, {
                                         {"get", "simplefox"},
                                         {"get", "owner/repo"},
                                         {"get", "https://github.com/o/r"},
                                         {"get", "get"},
                                         {"get", "two words"},
                                         {"get", "options"},
                                         {"get", "use"},
                                     });
  // Everything else is left to the grammar.
  for (auto args : std::vector<std::vector<std::string>>{
           {"get"},
           {"get", ""},
           {"get", "-a"},
           {"get", "--", "x"},
           {"get", "x", "y"},
           {"-a", "get", "x"},
           {"get", "x", "--all-profiles"},
           {"use", "x"},
       }) {
    EXPECT_FALSE(parseGetLine(args).has_value()) << ::testing::PrintToString(args);
  }
}

TEST(CommandLine, StatusShortcutAgreesWithTheGrammar) {
  expectShortcutAgrees(parseStatusLine, {
                                            {"status"},
                                            {"status", "--offline"},
                                            {"--offline", "status"},
                                            {"status", "--profiles-dir", "/p"},
                                            {"--profiles-dir=/p q", "status", "--offline"},
                                            {"--offline", "--profiles-dir", "rel/dir", "status"},
                                            {"--profiles-dir", "status", "status"},
                                        });
  // Everything else is left to the grammar, which accepts some of these
  // (abbreviations, other options) and refuses others.
  for (auto args : std::vector<std::vector<std::string>>{
           {},
           {"--offline"},
           {"status", "status"},
           {"status", "--offline", "--offline"},
           {"status", "--off"},
           {"status", "--profiles-dir"},
           {"status", "--profiles-dir="},
           {"status", "--profiles-dir", "-x"},
           {"status", "--profiles-dir", "/a", "--profiles-dir", "/b"},
           {"status", "-a"},
           {"status", "--", "x"},
           {"status", "--json"},
           {"--profiles-dir", "status"},
       }) {
    EXPECT_FALSE(parseStatusLine(args).has_value()) << ::testing::PrintToString(args);
  }
  EXPECT_TRUE(ParseCommandLine({"status", "--off"}).options.Bool("--offline"));
  EXPECT_EQ(ParseCommandLine({"status", "--profiles-dir", "/a", "--profiles-dir", "/b"}).kind,
            ParseOutcome::Kind::Invalid);
}

TEST(CommandLine, UseShortcutAgreesWithTheGrammar) {
  expectShortcutAgrees(
      parseUseLine,
      {
          {"use", "t"},
          {"use", "t", "dark"},
          {"-a", "use", "t"},
          {"use", "simplefox", "-a", "--profiles-dir", "/p q", "--skip-manifest-source"},
          {"use", "bench", "--profiles", "/a,/b", "--skip-manifest-source"},
          {"--profiles=/a", "use", "t", "v", "--replace-edits"},
          {"use", "t", "-p", "x", "--browser=zen,firefox", "--profiles-dir=rel/d"},
          {"use", "t", "--all-profiles", "--browser", "librewolf"},
          {"use", "use"},
          {"use", "status", "use"},
          {"use", "https://example.com/o/r.git"},
      });
  // Everything else is left to the grammar, which accepts some of these
  // (abbreviations, other options, "--") and refuses others.
  for (auto args : std::vector<std::vector<std::string>>{
           {},
           {"use"},
           {"t", "use"},
           {"use", "t", "v", "extra"},
           {"use", ""},
           {"use", "t", "-a", "-a"},
           {"use", "t", "-a", "--all-profiles"},
           {"use", "t", "--all"},
           {"use", "t", "-ap", "x"},
           {"use", "t", "-px"},
           {"use", "t", "--profiles"},
           {"use", "t", "--profiles="},
           {"use", "t", "--profiles", "-a"},
           {"use", "t", "-p", "a", "--profiles", "b"},
           {"use", "t", "--keep"},
           {"use", "t", "--color=never"},
           {"use", "--", "-t"},
           {"try", "t"},
           {"status"},
       }) {
    EXPECT_FALSE(parseUseLine(args).has_value()) << ::testing::PrintToString(args);
  }
  EXPECT_EQ(ParseCommandLine({"use", "t", "-p", "a", "--profiles", "b"}).kind,
            ParseOutcome::Kind::Invalid);
}

TEST(CommandLine, StatusAndItsOption) {
  auto s = ParseCommandLine({"status", "--offline", "--profiles-dir", "/p"});
  ASSERT_EQ(s.kind, ParseOutcome::Kind::Parsed) << s.message;
  EXPECT_TRUE(s.options.Bool("status"));
  EXPECT_TRUE(s.options.Bool("--offline"));
  EXPECT_EQ(s.options.Text("--profiles-dir"), "/p");
  EXPECT_FALSE(ParseCommandLine({"status"}).options.Bool("--offline"));
}

TEST(CommandLine, HelpAnywhere) {
  EXPECT_EQ(ParseCommandLine({"--help", "use"}).kind, ParseOutcome::Kind::Help);
  EXPECT_EQ(ParseCommandLine({"use", "x", "-h"}).kind, ParseOutcome::Kind::Help);
}

TEST(CommandLine, UsageSection) {
  EXPECT_EQ(UsageSection(),
            "Usage:\n\tvelum [options] use THEME_NAME [VARIANT]\n"
            "\tvelum [options] try THEME_NAME [VARIANT]\n\tvelum [options] get THEME_NAME\n"
            "\tvelum [options] cache clear\n\tvelum [options] init\n\tvelum [options] reapply\n"
            "\tvelum [options] update [--check | --schedule=WHEN]\n"
            "\tvelum [options] restore\n\tvelum [options] status [--json]\n"
            "\tvelum [options] list [--json]\n"
            "\tvelum [options] options [--json | --names]\n"
            "\tvelum [options] set SETTING...\n"
            "\tvelum version [COMPONENT]");
}

TEST(CommandLine, UpdateSchedule) {
  struct Case {
    std::vector<std::string> args;
    std::string schedule;
  } cases[] = {
      {{"update", "--schedule", "daily"}, "daily"},
      {{"update", "--schedule=weekly"}, "weekly"},
      {{"--sched", "off", "update"}, "off"},
      {{"update", "--schedule", "hourly", "--profiles-dir", "/p"}, "hourly"},
  };
  for (const auto& c : cases) {
    auto o = ParseCommandLine(c.args);
    ASSERT_EQ(o.kind, ParseOutcome::Kind::Parsed) << o.message;
    EXPECT_TRUE(o.options.Bool("update"));
    EXPECT_EQ(o.options.Text("--schedule"), c.schedule);
  }
  auto log = ParseCommandLine({"update", "-a", "--log"});
  ASSERT_EQ(log.kind, ParseOutcome::Kind::Parsed) << log.message;
  EXPECT_TRUE(log.options.Bool("--log"));
  EXPECT_TRUE(log.options.Bool("--all-profiles"));
  EXPECT_FALSE(ParseCommandLine({"update"}).options.Bool("--log"));
  for (auto bad : std::vector<std::vector<std::string>>{
           {"update", "--check", "--schedule", "daily"}, {"update", "--schedule"}}) {
    EXPECT_EQ(ParseCommandLine(bad).kind, ParseOutcome::Kind::Invalid)
        << ::testing::PrintToString(bad);
  }
}

TEST(CommandLine, ThemeOptionsCommands) {
  auto o = ParseCommandLine({"-p", "options", "options", "--json"});
  ASSERT_EQ(o.kind, ParseOutcome::Kind::Parsed) << o.message;
  EXPECT_TRUE(o.options.Bool("options"));
  EXPECT_TRUE(o.options.Bool("--json"));
  EXPECT_EQ(o.options.Text("--profiles"), "options");
  EXPECT_FALSE(o.options.values.contains("theme-options"));

  auto n = ParseCommandLine({"options", "--names", "-a"});
  ASSERT_EQ(n.kind, ParseOutcome::Kind::Parsed) << n.message;
  EXPECT_TRUE(n.options.Bool("--names"));
  EXPECT_TRUE(n.options.Bool("--all-profiles"));

  auto s = ParseCommandLine({"set", "a.b=c", "d.e=", "--profiles=x"});
  ASSERT_EQ(s.kind, ParseOutcome::Kind::Parsed) << s.message;
  EXPECT_TRUE(s.options.Bool("set"));
  EXPECT_EQ(s.options.List("SETTING"), (std::vector<std::string>{"a.b=c", "d.e="}));
  EXPECT_EQ(s.options.Text("--profiles"), "x");

  // A theme named "options" is still a theme.
  auto u = ParseCommandLine({"use", "options"});
  ASSERT_EQ(u.kind, ParseOutcome::Kind::Parsed) << u.message;
  EXPECT_EQ(u.options.Text("THEME_NAME"), "options");

  for (auto bad : std::vector<std::vector<std::string>>{
           {"set"}, {"options", "--json", "--names"}, {"options", "x"}}) {
    EXPECT_EQ(ParseCommandLine(bad).kind, ParseOutcome::Kind::Invalid)
        << ::testing::PrintToString(bad);
  }
}

}  // namespace
}  // namespace velum
