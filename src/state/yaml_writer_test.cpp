#include "state/yaml_writer.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <string>

namespace velum {
namespace {

// Every text reads back as itself, and is written plain exactly when a YAML
// reader takes it, written plain, for that text.
TEST(YamlWriter, TextsReadBackUnchangedAndQuotedOnlyWhenNeeded) {
  struct Case {
    std::string text;
    bool quoted;
  };
  const Case cases[] = {
      {"77e0b3fb688790a0", false},  // a fingerprint with letters a-f
      {"1e35477222883976", true},   // one that reads as a real number
      {"1234567890123456", true},   // one of digits alone
      {"0x1f", true},
      {"0b101", true},
      {"0o17", true},
      {"-12_000", true},
      {"+.5", true},
      {"10809 1797601932659396116 1797601932659396116", false},  // a file stamp
      {"1:30", true},
      {"2026-12-18", true},
      {"2026-12-18 10:00:00", true},
      {"12-34-5678", false},
      {"1.2.3", false},
      {"3d", false},
      {"5e", false},
      {"chrome/css/part-1.css", false},
      {"yes", true},
      {"_x", false},
  };
  for (const Case& c : cases) {
    std::string text = WriteYamlMapping({{"k", c.text}});
    EXPECT_EQ(YAML::Load(text)["k"].as<std::string>(), c.text) << text;
    EXPECT_EQ(text.find('"') != std::string::npos, c.quoted) << text;
  }
}

}  // namespace
}  // namespace velum
