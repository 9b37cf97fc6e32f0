// A hook's command: its template rendered for bash.
#pragma once

#include <map>
#include <string>

namespace velum {

// Renders a hook's command template with the values. A double-brace tag
// ({{profile_path}}) inserts its value quoted for the place in the command
// where it stands, so that bash reads it back as the same text: as it is
// when it holds only characters that mean nothing to the shell, else in
// single quotes outside of quotes, backslash-escaped inside double quotes
// and inside $'...', with its own single quotes closed and reopened inside
// single quotes. A triple-brace tag ({{{profile_path}}}) inserts the value
// unchanged. Sections and other tags work as in any template.
std::string RenderHookCommand(const std::string& templ,
                              const std::map<std::string, std::string>& values);

// The value as one bash word outside of quotes ('' when empty).
std::string ShellWord(const std::string& value);

}  // namespace velum
