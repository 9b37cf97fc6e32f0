#include "console/markup.h"

#include <array>
#include <utility>

namespace velum {

namespace {

constexpr std::array<std::pair<std::string_view, const char*>, 45> kTags = {{
    {"default", "39"},
    {"_default_", "49"},
    {"black", "30"},
    {"red", "31"},
    {"green", "32"},
    {"yellow", "33"},
    {"blue", "34"},
    {"magenta", "35"},
    {"cyan", "36"},
    {"light_gray", "37"},
    {"dark_gray", "90"},
    {"light_red", "91"},
    {"light_green", "92"},
    {"light_yellow", "93"},
    {"light_blue", "94"},
    {"light_magenta", "95"},
    {"light_cyan", "96"},
    {"white", "97"},
    {"_black_", "40"},
    {"_red_", "41"},
    {"_green_", "42"},
    {"_yellow_", "43"},
    {"_blue_", "44"},
    {"_magenta_", "45"},
    {"_cyan_", "46"},
    {"_light_gray_", "47"},
    {"_dark_gray_", "100"},
    {"_light_red_", "101"},
    {"_light_green_", "102"},
    {"_light_yellow_", "103"},
    {"_light_blue_", "104"},
    {"_light_magenta_", "105"},
    {"_light_cyan_", "106"},
    {"_white_", "107"},
    {"bold", "1"},
    {"dim", "2"},
    {"italic", "3"},
    {"underline", "4"},
    {"blink_slow", "5"},
    {"blink_fast", "6"},
    {"invert", "7"},
    {"hidden", "8"},
    {"reset", "0"},
    {"reset_bold", "21"},
    {"orange", "38;2;241;109;12"},
}};

bool isTagChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

}  // namespace

const char* markupTagParameters(std::string_view name) {
  for (const auto& [tag, params] : kTags) {
    if (tag.empty()) break;
    if (tag == name) return params;
  }
  return nullptr;
}

std::string expandMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  bool found = false;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '[') {
      size_t j = i + 1;
      while (j < text.size() && isTagChar(text[j])) ++j;
      if (j > i + 1 && j < text.size() && text[j] == ']') {
        const char* params = markupTagParameters(text.substr(i + 1, j - i - 1));
        if (params) {
          out += "\x1b[";
          out += params;
          out += 'm';
          found = true;
        } else {
          out.append(text.substr(i, j - i + 1));
        }
        i = j + 1;
        continue;
      }
    }
    out += text[i++];
  }
  if (found) out += kResetSequence;
  return out;
}

}  // namespace velum
