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
    return text;
  }
  return workingDir + separator + text;
}

}  // namespace velum
