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

}  // namespace velum
