#include "theme/templates.h"

#include "console/printers.h"
#include "theme/mustache_render.h"

namespace velum {

std::string RenderFileTemplate(const std::string& templ, const std::string& osName,
                               const Variant& variant,
                               const std::map<std::string, std::string>& osNames) {
  if (variant.Name.empty() && templ.find("{{variant}}") != std::string::npos) {
    warn("%q uses {{variant}} which is empty\n", templ);
  }
  std::string os = osName;
  if (auto it = osNames.find(osName); it != osNames.end() && !it->second.empty()) {
    os = it->second;
  }
  return RenderMustache(templ, {{"os", os}, {"variant", variant.Name}});
}

}  // namespace velum
