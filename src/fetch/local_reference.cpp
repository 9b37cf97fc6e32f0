#include "fetch/local_reference.h"

namespace velum {

namespace {

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isWindowsSeparator(char c) {
  return c == '\\' || c == '/';
}

// "C:\..." or "C:/...", "\\server\..." and "\..." (the root of the current
// drive) or "/...".
bool isWindowsAbsolute(const std::string& text) {
  if (text.size() >= 3 && isLetter(text[0]) && text[1] == ':' && isWindowsSeparator(text[2])) {
    return true;
  }
  return !text.empty() && isWindowsSeparator(text[0]);
}

bool startsWithAny(const std::string& text, std::initializer_list<const char*> prefixes) {
  for (const char* prefix : prefixes) {
    if (text.starts_with(prefix)) return true;
  }
  return false;
}

// \\?\C:\x and \\.\C:\x name the folder C:\x, \\?\UNC\server\share the
// share \\server\share: the plain form, which the file functions lengthen
// again where a path needs it. Other names in those namespaces stay.
std::string withoutNamespacePrefix(const std::string& text) {
  if (text.size() < 4 || !isWindowsSeparator(text[0]) || !isWindowsSeparator(text[1]) ||
      (text[2] != '?' && text[2] != '.') || !isWindowsSeparator(text[3])) {
    return text;
  }
  std::string rest = text.substr(4);
  if (rest.size() >= 4 && (rest.compare(0, 3, "UNC") == 0 || rest.compare(0, 3, "unc") == 0) &&
      isWindowsSeparator(rest[3])) {
    return "\\\\" + rest.substr(4);
  }
  if (rest.size() >= 2 && isLetter(rest[0]) && rest[1] == ':' &&
      (rest.size() == 2 || isWindowsSeparator(rest[2]))) {
    return rest;
  }
  return text;
}

}  // namespace

bool IsLocalReferenceOn(const std::string& text, const std::string& osName) {
  if (text == "." || startsWithAny(text, {"/", "./", "../", "~/"})) return true;
  if (osName != "windows") return false;
  return isWindowsAbsolute(text) || startsWithAny(text, {".\\", "..\\", "~\\"});
}

bool LocalReferenceIsRelative(const std::string& text, const std::string& osName) {
  const bool windows = osName == "windows";
  if (text.starts_with("~/") || (windows && text.starts_with("~\\"))) return false;
  return windows ? !isWindowsAbsolute(text) : !text.starts_with("/");
}

std::string LocalReferencePath(const std::string& text, const std::string& osName,
                               const std::string& home, const std::string& workingDir) {
  const std::string separator = osName == "windows" ? "\\" : "/";
  if (!LocalReferenceIsRelative(text, osName)) {
    if (text.starts_with("~")) return home + separator + text.substr(2);
    if (osName == "windows") return withoutNamespacePrefix(text);
    return text;
  }
  return workingDir + separator + text;
}

}  // namespace velum
