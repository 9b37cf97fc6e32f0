#include "theme/theme_options.h"

#include <algorithm>

#include "base/text.h"
#include "base/user_pref_line.h"

namespace velum {

namespace {

std::string groupOf(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(0, dot);
}

std::string lowerAscii(std::string s) {
  for (auto& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// "a", "a or b", "a, b or c".
std::string alternatives(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += names[i];
  }
  return out;
}

constexpr size_t kSuggestions = 3;
constexpr float kSuggestionThreshold = 0.6f;

// The names closest to the query: those ending in ".QUERY" first, then those
// starting with it, then by similarity (edit distance against the longer
// length), at most three.
std::vector<std::string> closestNames(const std::vector<ThemeOption>& options,
                                      const std::string& query) {
  const std::string lowered = lowerAscii(query);
  const std::u32string runes = ToCodePoints(lowered);
  struct Scored {
    float score;
    const std::string* name;
  };
  std::vector<Scored> scored;
  for (const auto& option : options) {
    std::string candidate = lowerAscii(option.name);
    float score = 0;
    if (candidate.size() > lowered.size() &&
        candidate.compare(candidate.size() - lowered.size(), lowered.size(), lowered) == 0 &&
        candidate[candidate.size() - lowered.size() - 1] == '.') {
      score = 2;
    } else if (!lowered.empty() && candidate.compare(0, lowered.size(), lowered) == 0) {
      score = 1.5f;
    } else {
      size_t longest = std::max(lowered.size(), candidate.size());
      if (longest == 0) continue;
      size_t distance = Levenshtein(runes, ToCodePoints(candidate));
      score =
          static_cast<float>(longest - std::min(distance, longest)) / static_cast<float>(longest);
    }
    if (score >= kSuggestionThreshold) scored.push_back({score, &option.name});
  }
  std::stable_sort(scored.begin(), scored.end(),
                   [](const Scored& a, const Scored& b) { return a.score > b.score; });
  std::vector<std::string> out;
  for (size_t i = 0; i < scored.size() && i < kSuggestions; ++i) out.push_back(*scored[i].name);
  return out;
}

// The values a comment lists, such as "left right center" or "red, blue or
// none": its words, when it is made of plain words only and names at least
// one value the stylesheets test (so that it talks about the values).
std::vector<std::string> listedValues(const std::string& comment,
                                      const std::vector<std::string>& known) {
  std::vector<std::string> words;
  std::string word;
  auto flush = [&] {
    if (!word.empty() && word != "or" && word != "and") words.push_back(word);
    word.clear();
  };
  for (char c : comment) {
    if (c == ' ' || c == '\t' || c == ',' || c == '/' || c == '|') {
      flush();
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.') {
      word += c;
    } else {
      return {};
    }
  }
  flush();
  bool talksAboutValues = std::any_of(words.begin(), words.end(), [&](const std::string& w) {
    return std::find(known.begin(), known.end(), w) != known.end();
  });
  return talksAboutValues ? words : std::vector<std::string>{};
}

// What an option's name says when no comment describes it: its words after
// the first (the theme's prefix), "userChrome.autohide.tab_bar" giving
// "autohide tab bar".
std::string describedByName(const std::string& name) {
  size_t dot = name.find('.');
  std::string rest =
      dot == std::string::npos || dot + 1 == name.size() ? name : name.substr(dot + 1);
  for (char& c : rest) {
    if (c == '.' || c == '_' || c == '-') c = ' ';
  }
  return TrimSpace(rest);
}

}  // namespace

std::vector<ThemeOption> GatherThemeOptions(const StylesheetScan& scan,
                                            const std::map<std::string, PrefNote>& notes) {
  std::vector<ThemeOption> options;
  options.reserve(scan.prefs.size());
  for (const auto& [name, use] : scan.prefs) {
    ThemeOption option;
    option.name = name;
    option.group = groupOf(name);
    // A blank value is no choice: testing for it is testing that the
    // preference is unset.
    for (const auto& value : use.values) {
      if (!TrimSpace(value).empty()) option.values.push_back(value);
    }
    if (use.values.empty()) {
      option.kind = OptionKind::Switch;
    } else {
      option.kind = use.bare ? OptionKind::Text : OptionKind::Choice;
    }
    auto note = notes.find(name);
    if (note != notes.end()) {
      option.description = note->second.description;
      if (note->second.value) option.themeValue = SettingFromPrefValue(*note->second.value);
    }
    if (TrimSpace(option.description).empty()) option.description = describedByName(name);
    auto known = [&](const std::string& value) {
      return std::find(option.values.begin(), option.values.end(), value) != option.values.end();
    };
    if (option.kind == OptionKind::Choice && option.themeValue && !option.themeValue->isSwitch &&
        !TrimSpace(option.themeValue->text).empty() && !known(option.themeValue->text)) {
      option.values.insert(option.values.begin(), option.themeValue->text);
    }
    if (option.kind != OptionKind::Switch) {
      for (const auto& value : listedValues(option.description, option.values)) {
        if (!known(value)) option.values.push_back(value);
      }
    }
    options.push_back(std::move(option));
  }
  std::sort(options.begin(), options.end(), [](const ThemeOption& a, const ThemeOption& b) {
    return a.group != b.group ? a.group < b.group : a.name < b.name;
  });
  return options;
}

Result<const ThemeOption*> FindThemeOption(const std::vector<ThemeOption>& options,
                                           const std::string& name) {
  const ThemeOption* caseless = nullptr;
  int caselessCount = 0;
  const std::string lowered = lowerAscii(name);
  for (const auto& option : options) {
    if (option.name == name) return &option;
    if (lowerAscii(option.name) == lowered) {
      caseless = &option;
      ++caselessCount;
    }
  }
  if (caselessCount == 1) return caseless;
  std::vector<std::string> closest = closestNames(options, name);
  if (closest.empty()) return Errorf("option %q not found", name);
  return Errorf("option %q not found. did you mean %s?", name, alternatives(closest));
}

Result<OptionSetting> ReadOptionValue(const ThemeOption& option, const std::string& typed) {
  switch (option.kind) {
    case OptionKind::Switch: {
      const std::string v = lowerAscii(TrimSpace(typed));
      if (v == "on" || v == "true" || v == "yes" || v == "1") {
        return OptionSetting{.isSwitch = true, .on = true};
      }
      if (v == "off" || v == "false" || v == "no" || v == "0") {
        return OptionSetting{.isSwitch = true, .on = false};
      }
      return Errorf("value %q doesn't fit option %s, which takes on or off", typed, option.name);
    }
    case OptionKind::Choice:
      for (const auto& value : option.values) {
        if (value == typed) return OptionSetting{.text = typed};
      }
      return Errorf("value %q doesn't fit option %s, which takes %s", typed, option.name,
                    alternatives(option.values));
    case OptionKind::Text: break;
  }
  return OptionSetting{.text = typed};
}

OptionSetting SettingFromPrefValue(const std::string& source) {
  if (source == "true" || source == "false") {
    return OptionSetting{.isSwitch = true, .on = source == "true"};
  }
  if (auto text = DecodeStringLiteral(source)) return OptionSetting{.text = *text};
  return OptionSetting{.text = source};
}

std::string SettingText(const OptionSetting& setting) {
  if (setting.isSwitch) return setting.on ? "on" : "off";
  return setting.text;
}

std::string KindName(OptionKind kind) {
  switch (kind) {
    case OptionKind::Switch: return "on/off";
    case OptionKind::Choice: return "choice";
    case OptionKind::Text: return "text";
  }
  return "";
}

}  // namespace velum
