#include "fetch/gitmodules.h"

#include "base/format.h"
#include "base/text.h"

namespace velum {

namespace {

// A value without its comment and quotes ("a b" # note -> a b).
std::string valueOf(std::string_view raw) {
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == '\\' && i + 1 < raw.size()) {
      char e = raw[++i];
      out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    } else if (!quoted && (c == '#' || c == ';')) {
      break;
    } else {
      out += c;
    }
  }
  return TrimSpace(out);
}

}  // namespace

std::vector<SubmoduleEntry> ParseGitmodules(std::string_view text) {
  std::vector<SubmoduleEntry> all;
  bool inSubmodule = false;
  for (const std::string& raw : Split(text, "\n")) {
    std::string line = TrimSpace(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      inSubmodule = false;
      size_t end = line.rfind(']');
      if (end == std::string::npos) continue;
      std::string header = TrimSpace(line.substr(1, end - 1));
      size_t space = header.find_first_of(" \t");
      if (space == std::string::npos || ToLowerSimple(header.substr(0, space)) != "submodule") {
        continue;
      }
      inSubmodule = true;
      all.push_back({.name = valueOf(header.substr(space + 1))});
      continue;
    }
    if (!inSubmodule) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = ToLowerSimple(TrimSpace(line.substr(0, eq)));
    if (key == "path") all.back().path = valueOf(line.substr(eq + 1));
    if (key == "url") all.back().url = valueOf(line.substr(eq + 1));
  }
  std::vector<SubmoduleEntry> complete;
  for (SubmoduleEntry& e : all) {
    if (!e.path.empty() && !e.url.empty()) complete.push_back(std::move(e));
  }
  return complete;
}

Result<std::string> SubmoduleAddress(const std::string& superproject, const std::string& url) {
  if (!url.starts_with("./") && !url.starts_with("../")) return url;
  std::string base = superproject;
  while (base.ends_with("/")) base.pop_back();
  size_t scheme = base.find("://");
  // The host stays: "scheme://host" is the shortest the base can get.
  size_t pathStart = scheme == std::string::npos ? 0 : base.find('/', scheme + 3);
  if (pathStart == std::string::npos) pathStart = base.size();
  std::string_view rest = url;
  while (true) {
    if (rest.starts_with("./")) {
      rest.remove_prefix(2);
    } else if (rest.starts_with("../")) {
      rest.remove_prefix(3);
      size_t slash = base.rfind('/');
      if (slash == std::string::npos || slash < pathStart || base.size() <= pathStart) {
        return Errorf("the submodule address %q climbs above %s", url, superproject);
      }
      base.resize(slash);
    } else {
      break;
    }
  }
  return base + "/" + std::string(rest);
}

bool IsSafeSubmodulePath(std::string_view path) {
  if (path.empty() || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos) {
    return false;
  }
  std::vector<std::string> parts = Split(path, "/");
  // A trailing "/" is allowed, as git allows it.
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  for (const std::string& part : parts) {
    if (part.empty() || part == "." || part == "..") return false;
  }
  return ToLowerSimple(parts.front()) != ".git";
}

}  // namespace velum
