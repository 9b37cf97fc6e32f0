#include "firefox/profiles_ini.h"

#include <map>
#include <optional>

#include "base/paths.h"
#include "base/text.h"

namespace velum {

namespace {

struct Section {
  std::string name;
  std::map<std::string, std::string> values;
};

// The sections of an INI text in file order. Keys and values are trimmed;
// ";" and "#" start comment lines; a byte-order mark and CR line ends are
// accepted.
Result<std::vector<Section>> parseIni(std::string_view text, const std::string& fileName) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<Section> sections;
  int number = 0;
  for (const std::string& raw : Split(text, "\n")) {
    ++number;
    std::string line = TrimSpace(raw);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']' || line.size() < 3) {
        return Errorf("%s, line %d: unterminated section header", fileName, number);
      }
      sections.push_back({TrimSpace(line.substr(1, line.size() - 2)), {}});
      continue;
    }
    size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0) {
      return Errorf("%s, line %d: neither a [section] nor KEY=VALUE", fileName, number);
    }
    if (sections.empty()) {
      return Errorf("%s, line %d: a value outside any section", fileName, number);
    }
    sections.back().values[TrimSpace(line.substr(0, equals))] = TrimSpace(line.substr(equals + 1));
  }
  return sections;
}

std::string valueOf(const Section& section, const std::string& key) {
  auto it = section.values.find(key);
  return it == section.values.end() ? "" : it->second;
}

struct Listed {
  FirefoxProfile profile;
  std::string written;  // Path= as the file has it
  bool markedDefault = false;
};

// Default= of the first install section that names a listed profile.
std::optional<size_t> installDefault(const std::vector<Section>& sections, bool installsOnly,
                                     const std::vector<Listed>& listed) {
  for (const Section& section : sections) {
    if (!installsOnly && !section.name.starts_with("Install")) continue;
    std::string chosen = valueOf(section, "Default");
    if (chosen.empty()) continue;
    for (size_t i = 0; i < listed.size(); ++i) {
      if (listed[i].written == chosen || CleanPath(listed[i].profile.Path) == CleanPath(chosen)) {
        return i;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

Result<std::vector<FirefoxProfile>> ParseProfilesIni(const std::string& profilesIni,
                                                     const std::string& installsIni,
                                                     const std::string& root) {
  auto sections = parseIni(profilesIni, "profiles.ini");
  if (!sections.ok()) return sections.error();

  std::vector<Listed> listed;
  for (const Section& section : *sections) {
    if (!section.name.starts_with("Profile")) continue;
    std::string written = valueOf(section, "Path");
    if (written.empty()) return Errorf("profiles.ini: [%s] has no Path", section.name);
    // Firefox writes relative paths with "/" on every system.
    bool relative = valueOf(section, "IsRelative") != "0";
    std::string path = relative && !IsAbsolutePath(written) ? JoinPaths(root, written) : written;
    bool seen = false;
    for (const Listed& earlier : listed) {
      seen = seen || CleanPath(earlier.profile.Path) == CleanPath(path);
    }
    if (seen) continue;
    Listed entry{FirefoxProfileFromPath(path), written, valueOf(section, "Default") == "1"};
    entry.profile.FirefoxName = valueOf(section, "Name");
    listed.push_back(std::move(entry));
  }

  std::optional<size_t> chosen;
  if (!installsIni.empty()) {
    auto installs = parseIni(installsIni, "installs.ini");
    if (!installs.ok()) return installs.error();
    chosen = installDefault(*installs, true, listed);
  }
  if (!chosen) chosen = installDefault(*sections, false, listed);
  for (size_t i = 0; !chosen && i < listed.size(); ++i) {
    if (listed[i].markedDefault) chosen = i;
  }

  std::vector<FirefoxProfile> profiles;
  if (chosen) {
    listed[*chosen].profile.IsDefault = true;
    profiles.push_back(listed[*chosen].profile);
  }
  for (size_t i = 0; i < listed.size(); ++i) {
    if (!chosen || i != *chosen) profiles.push_back(listed[i].profile);
  }
  return profiles;
}

std::vector<std::string> InstallDefaultPaths(const std::string& profilesIni,
                                             const std::string& installsIni,
                                             const std::string& root) {
  std::vector<Section> sections;
  if (!installsIni.empty()) {
    if (auto installs = parseIni(installsIni, "installs.ini"); installs.ok()) sections = *installs;
  }
  const bool installsOnly = !sections.empty();
  if (!installsOnly) {
    auto profiles = parseIni(profilesIni, "profiles.ini");
    if (!profiles.ok()) return {};
    sections = std::move(*profiles);
  }
  std::vector<std::string> paths;
  for (const Section& section : sections) {
    if (!installsOnly && !section.name.starts_with("Install")) continue;
    std::string chosen = valueOf(section, "Default");
    if (chosen.empty()) continue;
    paths.push_back(IsAbsolutePath(chosen) ? CleanPath(chosen) : JoinPaths(root, chosen));
  }
  return paths;
}

}  // namespace velum
