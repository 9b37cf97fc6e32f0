// Manifest paths as Mustache templates with the variables `os` and `variant`.
#pragma once

#include <map>
#include <string>

#include "theme/manifest.h"

namespace velum {

// Renders a path template; a template that cannot be parsed gives the
// renderer's error text. Warns when "{{variant}}" is used with no variant.
std::string RenderFileTemplate(const std::string& templ, const std::string& osName,
                               const Variant& variant,
                               const std::map<std::string, std::string>& osNames);

}  // namespace velum
