// The console printers: debug lines, warnings, error lines and the indented,
// bulleted step lines. All write to standard output.
#pragma once

#include <string>
#include <string_view>

#include "base/format.h"

namespace velum {

// True when DEBUG holds a non-empty value; read afresh at every call.
bool DebugEnabled();

// Writes text to standard output as it is (errors ignored).
void WriteOut(std::string_view text);
// Writes text to standard error as it is (errors ignored).
void WriteErr(std::string_view text);

void debugLine(std::string_view format, const std::vector<FmtArg>& args);
void warnLine(std::string_view format, const std::vector<FmtArg>& args);
void errorLine(std::string_view format, const std::vector<FmtArg>& args);
void stepLine(std::string_view bullet, int level, std::string_view format,
              const std::vector<FmtArg>& args);

// Debug line: "[ DEBUG ] " and the message, dimmed, only when debugging.
template <typename... Args>
void d(std::string_view format, const Args&... args) {
  if (DebugEnabled()) debugLine(format, {detail::toArg(args)...});
}

// Warning line, yellow and bold.
template <typename... Args>
void warn(std::string_view format, const Args&... args) {
  warnLine(format, {detail::toArg(args)...});
}

// Error line, red and bold.
template <typename... Args>
void showError(std::string_view format, const Args&... args) {
  errorLine(format, {detail::toArg(args)...});
}

// Step line: indented by two spaces per level, then the bullet in the
// level's colour, a space and the text (whose markup is expanded after the
// arguments are filled in).
template <typename... Args>
void lic(std::string_view bullet, int level, std::string_view format, const Args&... args) {
  stepLine(bullet, level, format, {detail::toArg(args)...});
}

// The level of the latest step line (0 before the first).
int LastStepLevel();

// The bullets in use.
inline constexpr std::string_view kBullet = "•";
inline constexpr std::string_view kCheck = "✓";

}  // namespace velum
