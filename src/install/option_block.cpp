#include "install/option_block.h"

#include "base/text.h"
#include "base/user_pref_line.h"
#include "firefox/prefs_edit.h"
#include "install/json_encode.h"
#include "platform/fs.h"
#include "theme/pref_notes.h"

namespace velum {

namespace {

constexpr FileMode kUserJSMode = 0644;

std::string_view withoutCarriageReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

size_t leadingBlanks(std::string_view line) {
  size_t n = 0;
  while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) ++n;
  return n;
}

}  // namespace

std::string WithoutChosenOptions(std::string_view userJS) {
  std::string out;
  out.reserve(userJS.size());
  bool inBlock = false;
  size_t pos = 0;
  while (pos < userJS.size()) {
    size_t eol = userJS.find('\n', pos);
    bool feed = eol != std::string_view::npos;
    if (!feed) eol = userJS.size();
    std::string_view line = userJS.substr(pos, eol - pos);
    pos = eol + 1;
    std::string trimmed = TrimSpace(line);
    if (inBlock) {
      if (trimmed == kChosenBlockEnd) inBlock = false;
      continue;
    }
    if (trimmed == kChosenBlockStart) {
      inBlock = true;
      continue;
    }
    // Only a mark in front of a theme's active line is velum's.
    size_t blanks = leadingBlanks(line);
    auto marked =
        line.substr(blanks, kOverriddenMark.size()) == kOverriddenMark
            ? ParseUserPrefLine(withoutCarriageReturn(line.substr(blanks + kOverriddenMark.size())))
            : std::nullopt;
    if (marked && !marked->commentedOut) {
      out.append(line.substr(0, blanks));
      out.append(line.substr(blanks + kOverriddenMark.size()));
    } else {
      out.append(line);
    }
    if (feed) out += '\n';
  }
  return out;
}

std::string PrefValueSource(const OptionSetting& setting) {
  if (setting.isSwitch) return setting.on ? "true" : "false";
  return EncodeJSONString(setting.text);
}

std::string WithChosenOptions(std::string_view userJS,
                              const std::map<std::string, OptionSetting>& chosen) {
  std::string plain = WithoutChosenOptions(userJS);
  if (chosen.empty()) return plain;
  std::string out;
  out.reserve(plain.size() + 80 * chosen.size());
  size_t pos = 0;
  while (pos < plain.size()) {
    size_t eol = plain.find('\n', pos);
    bool feed = eol != std::string::npos;
    if (!feed) eol = plain.size();
    std::string_view line = std::string_view(plain).substr(pos, eol - pos);
    pos = eol + 1;
    auto pref = ParseUserPrefLine(withoutCarriageReturn(line));
    if (pref && !pref->commentedOut && chosen.contains(pref->name)) {
      size_t blanks = leadingBlanks(line);
      out.append(line.substr(0, blanks));
      out.append(kOverriddenMark);
      out.append(line.substr(blanks));
    } else {
      out.append(line);
    }
    if (feed) out += '\n';
  }
  if (!out.empty() && out.back() != '\n') out += '\n';
  out.append(kChosenBlockStart);
  out += '\n';
  for (const auto& [name, setting] : chosen) {
    out += UserPrefCall(name, PrefValueSource(setting));
    out += '\n';
  }
  out.append(kChosenBlockEnd);
  out += '\n';
  return out;
}

Status WriteChosenOptions(const std::string& userJSPath,
                          const std::map<std::string, OptionSetting>& chosen) {
  std::string before;
  if (auto data = ReadFile(userJSPath); data.ok()) {
    before = std::move(*data);
  } else if (!IsNotFound(data.error())) {
    return Errorf("while reading %s: %w", userJSPath, data.error());
  }
  std::string after = WithChosenOptions(before, chosen);
  if (after == before) return {};
  // A user.js that is a link: the file it points to is replaced.
  auto target = RealPath(userJSPath);
  if (Status s = AtomicWriteFile(target.ok() ? *target : userJSPath, after, kUserJSMode); !s.ok()) {
    return Errorf("while writing %s: %w", userJSPath, s.error());
  }
  return {};
}

Status AddRecordedOptions(const std::string& userJSPath, const std::string& profileFullName,
                          const std::string& themeReference) {
  auto chosen = ChosenOptionsOf(profileFullName);
  if (!chosen.ok()) return chosen.error();
  if (chosen->values.empty() || chosen->theme != themeReference) return {};
  return WriteChosenOptions(userJSPath, chosen->values);
}

}  // namespace velum
