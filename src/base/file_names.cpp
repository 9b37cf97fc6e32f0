#include "base/file_names.h"

#include <map>

#include "base/format.h"
#include "base/text.h"

namespace velum {

namespace {

constexpr std::string_view kRefusedCharacters = "<>:\"|?*";

std::string_view withoutTrailingDotsAndSpaces(std::string_view name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  return name;
}

char upperASCII(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The device a name opens on Windows ("CON", "COM1", ...), or "".
std::string deviceOf(std::string_view name) {
  std::string_view base = withoutTrailingDotsAndSpaces(name);
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper;
  for (char c : base) upper += upperASCII(c);
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (upper == device) return upper;
  }
  if (upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
      upper[3] >= '1' && upper[3] <= '9') {
    return upper;
  }
  return "";
}

// The elements of a relative path, "/" and "\" separating them, empty ones
// (a trailing separator) left out.
std::vector<std::string_view> elementsOf(std::string_view path) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/' || path[i] == '\\') {
      if (i > start) out.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

std::string percentEncoded(char c) {
  constexpr const char* kHex = "0123456789ABCDEF";
  auto byte = static_cast<unsigned char>(c);
  return {'%', kHex[byte >> 4], kHex[byte & 15]};
}

}  // namespace

std::string FoldedFileName(std::string_view name) {
  return ToLowerSimple(withoutTrailingDotsAndSpaces(name));
}

std::optional<std::string> WindowsFileNameProblem(std::string_view name) {
  if (std::string device = deviceOf(name); !device.empty()) {
    return Sprintf("%s is the name of a device on Windows", device);
  }
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) {
      return std::string("Windows doesn't allow control characters in names");
    }
    if (kRefusedCharacters.find(c) != std::string_view::npos) {
      return Sprintf("Windows doesn't allow the character %s in names", std::string(1, c));
    }
  }
  return std::nullopt;
}

std::optional<std::string> WindowsPathProblem(std::string_view path) {
  for (std::string_view element : elementsOf(path)) {
    if (auto problem = WindowsFileNameProblem(element)) return problem;
  }
  return std::nullopt;
}

std::optional<FoldedNameClash> FindFoldedNameClash(const std::vector<std::string>& paths) {
  // Each folded path (and folder on the way) with the first path that led
  // to it and how that path spelled it.
  struct Seen {
    std::string spelling;
    size_t path;
  };
  std::map<std::string, Seen> seen;
  for (size_t k = 0; k < paths.size(); ++k) {
    std::string folded, spelled;
    for (std::string_view element : elementsOf(paths[k])) {
      if (!folded.empty()) {
        folded += '/';
        spelled += '/';
      }
      folded += FoldedFileName(element);
      spelled += element;
      auto [at, added] = seen.try_emplace(folded, Seen{spelled, k});
      if (!added && at->second.spelling != spelled) {
        return FoldedNameClash{paths[at->second.path], paths[k]};
      }
    }
  }
  return std::nullopt;
}

std::string WindowsSafeFolderName(std::string_view name) {
  size_t kept = withoutTrailingDotsAndSpaces(name).size();
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    bool refused = static_cast<unsigned char>(c) < 0x20 || c == '%' || c == '/' || c == '\\' ||
                   kRefusedCharacters.find(c) != std::string_view::npos;
    out += refused || i >= kept ? percentEncoded(c) : std::string(1, c);
  }
  if (!deviceOf(out).empty()) {
    // The device name's last letter, before any extension.
    size_t at = out.find('.');
    if (at == std::string::npos) at = out.size();
    out = out.substr(0, at - 1) + percentEncoded(out[at - 1]) + out.substr(at);
  }
  return out;
}

}  // namespace velum
