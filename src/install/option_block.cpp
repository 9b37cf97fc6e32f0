#include "install/option_block.h"

#include <algorithm>
#include <optional>

#include "base/text.h"
#include "base/user_pref_line.h"
#include "firefox/prefs_edit.h"
#include "firefox/prefs_file.h"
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

// Nothing but blanks or a line comment follows the call on its line.
bool onlyCall(std::string_view line, const UserPrefLine& pref) {
  std::string rest = TrimSpace(line.substr(std::min(pref.end, line.size())));
  return rest.empty() || rest.starts_with("//");
}

}  // namespace

namespace {

// The lines of velum's block that lost its end line (a hand edit): those
// velum wrote for the options recorded, and nothing else.
bool writtenByVelum(std::string_view line, const std::map<std::string, OptionSetting>& written) {
  auto pref = ParseUserPrefLine(withoutCarriageReturn(line));
  if (!pref || pref->commentedOut) return false;
  auto it = written.find(pref->name);
  return it != written.end() &&
         TrimSpace(line) == UserPrefCall(pref->name, PrefValueSource(it->second));
}

// The end of velum's block that begins at `pos`: one past its end line, or
// nothing when the block has none.
std::optional<size_t> blockEnd(std::string_view userJS, size_t pos) {
  while (pos < userJS.size()) {
    size_t eol = userJS.find('\n', pos);
    if (eol == std::string_view::npos) eol = userJS.size();
    if (TrimSpace(userJS.substr(pos, eol - pos)) == kChosenBlockEnd) return eol + 1;
    pos = eol + 1;
  }
  return std::nullopt;
}

}  // namespace

std::string WithoutChosenOptions(std::string_view userJS,
                                 const std::map<std::string, OptionSetting>& written) {
  std::string out;
  out.reserve(userJS.size());
  // Inside a block without its end line only velum's own lines go.
  enum { Outside, Block, Unended } state = Outside;
  size_t pos = 0;
  while (pos < userJS.size()) {
    size_t eol = userJS.find('\n', pos);
    bool feed = eol != std::string_view::npos;
    if (!feed) eol = userJS.size();
    std::string_view line = userJS.substr(pos, eol - pos);
    pos = eol + 1;
    std::string trimmed = TrimSpace(line);
    if (state == Block) {
      if (trimmed == kChosenBlockEnd) state = Outside;
      continue;
    }
    if (trimmed == kChosenBlockStart) {
      state = blockEnd(userJS, pos) ? Block : Unended;
      continue;
    }
    if (state == Unended) {
      if (writtenByVelum(line, written)) continue;
      state = Outside;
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
                              const std::map<std::string, OptionSetting>& chosen,
                              const std::map<std::string, OptionSetting>& written) {
  std::string plain = WithoutChosenOptions(userJS, written);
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
    // A line that holds more than this call stays active: the other
    // preferences on it are not the option set (velum's block, later in
    // the file, wins for this one all the same).
    if (pref && !pref->commentedOut && chosen.contains(pref->name) &&
        onlyCall(withoutCarriageReturn(line), *pref)) {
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
                          const std::map<std::string, OptionSetting>& chosen,
                          const std::map<std::string, OptionSetting>& written) {
  std::string before;
  if (auto data = ReadRegularFile(userJSPath, kMaxPrefsFileBytes); data.ok()) {
    before = std::move(*data);
  } else if (!IsNotFound(data.error())) {
    return Errorf("while reading %s: %w", userJSPath, data.error());
  }
  std::string after = WithChosenOptions(before, chosen, written);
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
