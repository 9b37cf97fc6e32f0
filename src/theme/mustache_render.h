// The Mustache renderer shared by path templates and hook commands.
#pragma once

#include <map>
#include <string>

namespace velum {

// Renders a Mustache template against a map of values, with HTML escaping as
// "&amp;", "&lt;", "&gt;", "&#34;", "&#39;". Used by the file templates and
// the hook commands.
std::string RenderMustache(const std::string& templ,
                           const std::map<std::string, std::string>& values);

// The same with another escaping of the double-brace tags' values.
using MustacheEscape = std::string (*)(const std::string&);
std::string RenderMustache(const std::string& templ,
                           const std::map<std::string, std::string>& values, MustacheEscape escape);

// The most a template may hold, and the deepest its sections may nest: both
// are checked before the template is parsed, as the parser's work and memory
// grow with the square of the depth.
inline constexpr size_t kMaxTemplateBytes = 64 * 1024;
inline constexpr int kMaxSectionDepth = 32;

// Why the template can't be rendered (too long, too deep, an empty tag or a
// parse error), or "" when it can.
std::string MustacheTemplateError(const std::string& templ);

}  // namespace velum
