#include "commands/show_options.h"

#include <set>

#include <nlohmann/json.hpp>

#include "base/text.h"
#include "base/visible.h"
#include "commands/option_profiles.h"
#include "commands/set.h"
#include "commands/vim_mode.h"
#include "console/printers.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "platform/tty.h"
#include "theme/theme_options.h"

namespace velum {

namespace {

constexpr size_t kMaxKindWidth = 28;

std::string kindText(const ThemeOption& option) {
  if (option.kind == OptionKind::Switch) return "on/off";
  return KindName(option.kind) + ": " + Join(option.values, ", ");
}

// The description, for one of Firefox's own preferences led by saying so
// and by Firefox's default.
std::string descriptionOf(const ProfileThemeOptions& profile, const ThemeOption& option) {
  auto own = profile.firefoxDefaults.find(option.name);
  if (own == profile.firefoxDefaults.end()) return option.description;
  return "Firefox's own preference (Firefox's default: " +
         SettingText(SettingFromPrefValue(own->second)) + "); " + option.description;
}

std::string valueText(const ThemeOption& option, const OptionValueNow& now) {
  if (!now.setting) return option.kind == OptionKind::Switch ? "off" : "unset";
  return SettingText(*now.setting);
}

std::string padded(const std::string& text, size_t width) {
  size_t shown = DisplayWidth(text);
  return shown >= width ? text : text + std::string(width - shown, ' ');
}

void printTable(const ProfileThemeOptions& profile) {
  const auto& list = profile.installed.options;
  WriteOut(Sprintf("Profile %s, theme %s: %d options\n", FmtArg::Styled(profile.shown),
                   VisibleText(profile.theme), list.size()));
  if (list.empty()) return;
  struct Row {
    std::string name, value, kind, description;
  };
  std::vector<std::pair<std::string, std::vector<Row>>> groups;
  size_t nameWidth = 4, valueWidth = 5, kindWidth = 4;
  bool anySet = false;
  for (const auto& option : list) {
    OptionValueNow now = CurrentOptionValue(profile, option);
    Row row{VisibleText(option.name), VisibleText(valueText(option, now)),
            VisibleText(kindText(option)), VisibleText(descriptionOf(profile, option))};
    if (now.source == "velum") {
      row.value += " *";
      anySet = true;
    }
    nameWidth = std::max(nameWidth, DisplayWidth(row.name) + 2);
    valueWidth = std::max(valueWidth, DisplayWidth(row.value));
    // A long list of values runs past the column rather than widening it.
    kindWidth = std::max(kindWidth, std::min(DisplayWidth(row.kind), kMaxKindWidth));
    if (groups.empty() || groups.back().first != option.group) groups.push_back({option.group, {}});
    groups.back().second.push_back(std::move(row));
  }
  std::string out = padded("NAME", nameWidth) + "  " + padded("VALUE", valueWidth) + "  " +
                    padded("KIND", kindWidth) + "  DESCRIPTION\n";
  for (const auto& [group, rows] : groups) {
    out += VisibleText(group.empty() ? "(no group)" : group) + "\n";
    for (const auto& row : rows) {
      std::string line = "  " + padded(row.name, nameWidth - 2) + "  " +
                         padded(row.value, valueWidth) + "  " + padded(row.kind, kindWidth) + "  " +
                         row.description;
      line.erase(line.find_last_not_of(' ') + 1);
      out += line + "\n";
    }
  }
  if (anySet) out += "* set with velum set\n";
  WriteOut(out);
}

nlohmann::json settingJSON(const OptionSetting& setting) {
  if (setting.isSwitch) return setting.on;
  return setting.text;
}

nlohmann::json profileJSON(const ProfileThemeOptions& profile) {
  nlohmann::json options = nlohmann::json::array();
  for (const auto& option : profile.installed.options) {
    OptionValueNow now = CurrentOptionValue(profile, option);
    nlohmann::json entry = {
        {"name", option.name},
        {"group", option.group},
        {"kind", KindName(option.kind)},
        {"values", option.values},
        {"value", now.setting ? settingJSON(*now.setting) : nlohmann::json(nullptr)},
        {"source", now.source},
        {"theme_value",
         option.themeValue ? settingJSON(*option.themeValue) : nlohmann::json(nullptr)},
        {"description", option.description},
        {"firefox", profile.firefoxDefaults.contains(option.name)},
        {"firefox_default",
         profile.firefoxDefaults.contains(option.name)
             ? settingJSON(SettingFromPrefValue(profile.firefoxDefaults.at(option.name)))
             : nlohmann::json(nullptr)},
    };
    options.push_back(std::move(entry));
  }
  return {{"profile", profile.fullName},
          {"path", profile.path},
          {"theme", profile.theme},
          {"options", std::move(options)}};
}

// The checklist of one profile's options; what changed is set as `velum set`
// does.
Status browse(const ProfileThemeOptions& profile) {
  std::vector<ChecklistItem> items;
  for (const auto& option : profile.installed.options) {
    OptionValueNow now = CurrentOptionValue(profile, option);
    ChecklistItem item{.name = option.name,
                       .description = descriptionOf(profile, option),
                       .isSwitch = option.kind == OptionKind::Switch};
    if (item.isSwitch) {
      item.on = now.setting && now.setting->isSwitch && now.setting->on;
    } else {
      item.value = now.setting ? SettingText(*now.setting) : "";
      item.isText = option.kind == OptionKind::Text;
      // A blank value is no choice anyone makes from a list.
      for (const auto& value : option.values) {
        if (!TrimSpace(value).empty()) item.values.push_back(value);
      }
    }
    items.push_back(std::move(item));
  }
  auto edited = AskChecklist(
      Sprintf("Options of profile %s (theme %s)", FmtArg::Styled(profile.shown), profile.theme),
      items, VimModeEnabled());
  if (!edited) return StopRequested();
  std::vector<std::string> settings;
  for (size_t i = 0; i < items.size(); ++i) {
    const ChecklistItem& before = items[i];
    const ChecklistItem& after = (*edited)[i];
    if (before.isSwitch && before.on != after.on) {
      settings.push_back(after.name + "=" + (after.on ? "on" : "off"));
    } else if (!before.isSwitch && before.value != after.value) {
      settings.push_back(after.name + "=" + after.value);
    }
  }
  if (settings.empty()) {
    lic(kBullet, 0, "Nothing changed in profile %s", FmtArg::Styled(profile.shown));
    return {};
  }
  return SetThemeOptions({profile}, settings);
}

}  // namespace

Status RunCommandOptions(const Options& options) {
  const bool json = options.Bool("--json");
  const bool names = options.Bool("--names");
  auto profiles = ProfilesToShowOptionsOf(options, "Please select profiles to show the options of",
                                          json || names);
  if (!profiles.ok()) return profiles.error();
  if (profiles->empty() && !json && !names) {
    lic(kBullet, 0, "No profile has a theme installed by velum.");
    return {};
  }

  if (names) {
    std::set<std::string> all;
    for (const auto& profile : *profiles) {
      for (const auto& option : profile.installed.options) all.insert(option.name);
    }
    std::string out;
    for (const auto& name : all) out += VisibleText(name) + "\n";
    WriteOut(out);
    return {};
  }
  if (json) {
    nlohmann::json all = nlohmann::json::array();
    for (const auto& profile : *profiles) all.push_back(profileJSON(profile));
    WriteOut(all.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    return {};
  }
  // The checklist needs a person at a terminal; output piped elsewhere
  // gets the table.
  if (StdinIsTerminal() && StdoutIsTerminal()) {
    for (const auto& profile : *profiles) {
      if (Status s = browse(profile); !s.ok()) return s;
    }
    return {};
  }
  for (size_t i = 0; i < profiles->size(); ++i) {
    if (i > 0) WriteOut("\n");
    printTable((*profiles)[i]);
  }
  return {};
}

}  // namespace velum
