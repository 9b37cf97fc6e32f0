#include "theme/mustache_render.h"

#include <exception>

#include <kainjow/mustache.hpp>

#include "base/format.h"

namespace velum {

namespace {

std::string escapeHTML(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&#34;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// The renderer takes a tag with nothing inside ("{{}}", "{{ }}", "{{#}}")
// for a variable without a name; such a tag is a mistake in the template.
// Checked while the delimiters are the usual braces.
std::string emptyTagError(const std::string& templ) {
  size_t pos = 0;
  while ((pos = templ.find("{{", pos)) != std::string::npos) {
    bool triple = templ.compare(pos, 3, "{{{") == 0;
    size_t start = pos + (triple ? 3 : 2);
    size_t end = templ.find(triple ? "}}}" : "}}", start);
    if (end == std::string::npos) return "";  // the renderer reports it
    std::string contents = templ.substr(start, end - start);
    size_t first = contents.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && contents[first] == '=') return "";  // new delimiters
    if (first != std::string::npos && !triple &&
        std::string("#^/&>").find(contents[first]) != std::string::npos) {
      first = contents.find_first_not_of(" \t\r\n", first + 1);
    }
    bool comment = !triple && first != std::string::npos && contents[first] == '!';
    if (first == std::string::npos && !comment) return Sprintf("Empty tag at %d", pos);
    pos = end + (triple ? 3 : 2);
  }
  return "";
}

// The error text for a template whose sections nest too deeply, or "".
// Follows changes of delimiters ("{{=<% %>=}}").
std::string sectionDepthError(const std::string& templ) {
  std::string open = "{{", close = "}}";
  int depth = 0;
  size_t pos = 0;
  while ((pos = templ.find(open, pos)) != std::string::npos) {
    size_t start = pos + open.size();
    bool triple = open == "{{" && templ.compare(pos, 3, "{{{") == 0;
    size_t end = templ.find(triple ? "}}}" : close, start);
    if (end == std::string::npos) return "";  // the renderer reports it
    size_t next = end + (triple ? 3 : close.size());
    std::string contents = templ.substr(start, end - start);
    size_t first = contents.find_first_not_of(" \t\r\n");
    char kind = first == std::string::npos || triple ? 0 : contents[first];
    if (kind == '#' || kind == '^') {
      if (++depth > kMaxSectionDepth) {
        return Sprintf("Sections nested deeper than %d at %d", kMaxSectionDepth, pos);
      }
    } else if (kind == '/') {
      if (depth > 0) --depth;
    } else if (kind == '=') {
      // {{=OPEN CLOSE=}}
      size_t last = contents.find_last_not_of(" \t\r\n");
      if (last == std::string::npos || last <= first || contents[last] != '=') return "";
      std::string inner = contents.substr(first + 1, last - first - 1);
      size_t a = inner.find_first_not_of(" \t");
      size_t b = a == std::string::npos ? a : inner.find_first_of(" \t", a);
      size_t c = b == std::string::npos ? b : inner.find_first_not_of(" \t", b);
      size_t e = c == std::string::npos ? c : inner.find_last_not_of(" \t");
      if (c == std::string::npos) return "";  // the renderer reports it
      open = inner.substr(a, b - a);
      close = inner.substr(c, e - c + 1);
    }
    pos = next;
  }
  return "";
}

// The checks that come before the parser sees the template.
std::string boundsError(const std::string& templ) {
  if (std::string err = emptyTagError(templ); !err.empty()) return err;
  if (std::string err = sectionDepthError(templ); !err.empty()) return err;
  if (templ.size() > kMaxTemplateBytes) {
    return Sprintf("Template longer than %d bytes", kMaxTemplateBytes);
  }
  return "";
}

}  // namespace

std::string MustacheTemplateError(const std::string& templ) {
  if (std::string err = boundsError(templ); !err.empty()) return err;
  try {
    kainjow::mustache::mustache renderer(templ);
    if (!renderer.is_valid()) return renderer.error_message();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

std::string RenderMustache(const std::string& templ,
                           const std::map<std::string, std::string>& values) {
  return RenderMustache(templ, values, escapeHTML);
}

std::string RenderMustache(const std::string& templ,
                           const std::map<std::string, std::string>& values,
                           MustacheEscape escape) {
  if (std::string err = boundsError(templ); !err.empty()) return err;
  try {
    kainjow::mustache::mustache renderer(templ);
    if (!renderer.is_valid()) return renderer.error_message();
    renderer.set_custom_escape(escape);
    // An empty value is left out, so that a section on it is skipped and an
    // inverted section shown, as for a missing one.
    kainjow::mustache::data context = kainjow::mustache::data::type::object;
    for (const auto& [name, value] : values) {
      if (!value.empty()) context.set(name, value);
    }
    std::string out = renderer.render(context);
    if (!renderer.is_valid()) return renderer.error_message();
    return out;
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace velum
