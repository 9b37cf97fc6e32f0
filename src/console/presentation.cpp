#include "console/presentation.h"

#include <string_view>
#include <vector>

#include "base/text.h"
#include "base/visible.h"
#include "console/markdown.h"
#include "console/markup.h"
#include "console/printers.h"
#include "console/yaml_highlight.h"
#include "platform/env.h"

namespace velum {

namespace {

// The host name of an address such as https://host:port/path (no user,
// no port); empty when the address has no "scheme://".
std::string hostNameOf(std::string_view address) {
  size_t scheme = address.find("://");
  if (scheme == std::string_view::npos) return "";
  std::string_view rest = address.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  size_t at = rest.rfind('@');
  if (at != std::string_view::npos) rest = rest.substr(at + 1);
  if (!rest.empty() && rest[0] == '[') {
    size_t close = rest.find(']');
    return std::string(
        rest.substr(1, close == std::string_view::npos ? rest.size() - 1 : close - 1));
  }
  return std::string(rest.substr(0, rest.find(':')));
}

// Matches ^v([0-9.]+)$: a v and then nothing but digits and dots.
bool isVersionTag(std::string_view tag) {
  if (tag.size() < 2 || tag[0] != 'v') return false;
  for (char c : tag.substr(1)) {
    if (!(c >= '0' && c <= '9') && c != '.') return false;
  }
  return true;
}

// Text from a theme in the style of `markup`: its own brackets and controls
// stay visible text.
std::string styled(std::string_view markup, const std::string& text) {
  return FormatArgs(expandMarkup(std::string(markup) + "%s"), {text}, &VisibleText);
}

std::string indentation(int level) {
  std::string indent;
  for (int i = 0; i < level; ++i) indent += "  ";
  return indent;
}

}  // namespace

void intro(const ThemeIntro& theme, int level, const std::string& gitHostBase) {
  std::string indent = indentation(level);
  WriteOut("\n");

  std::vector<std::string> urlParts = Split(theme.downloadAt, "/");
  d("urlParts is %#v", urlParts);
  std::string author = theme.author;
  if (author.empty()) {
    std::string host = hostNameOf(gitHostBase);
    if (!host.empty() && theme.downloadAt.find(host) != std::string::npos && urlParts.size() == 5) {
      author = urlParts[3];
    }
  }

  std::string title =
      indent + expandMarkup("[dim]Installing ") + styled("[blue][bold]", theme.name);
  if (isVersionTag(theme.tag)) title += styled(" [blue]", theme.tag);
  if (!author.empty()) {
    title += expandMarkup("[dim][italic] by ") + styled("[blue][italic]", author);
  }
  WriteOut(title);

  if (theme.description.empty()) {
    WriteOut("\n\n");
    return;
  }
  WriteOut("\n");
  std::string gutter = expandMarkup(indent + "[blue]│");
  d("gutter is %q", gutter);

  auto rendered = RenderMarkdown(theme.description, "dark");
  std::string text = rendered.ok() ? *rendered : VisibleText(theme.description);
  WriteOut("\n");
  std::vector<std::string> splitted = Split(text, "\n");
  d("splitted is %#v", splitted);
  for (const std::string& line : splitted) {
    std::string trimmed = TrimSpace(line);
    if (!trimmed.empty()) WriteOut(gutter + trimmed + "\n");
  }
  WriteOut("\n");
}

void showSource(const std::string& name, const std::string& raw) {
  WriteOut("\n");
  WriteOut(styled("[italic][dim]", name + "'s manifest") + "\n");
  WriteOut(HighlightYAML(raw));
  WriteOut("\n");
}

Status ShowMessage(const std::string& message) {
  std::string scheme = GetEnvText("COLORSCHEME");
  std::string style = scheme == "light" || scheme == "dark" ? scheme : "dark";
  auto rendered = RenderMarkdown(message, style);
  if (!rendered.ok()) return Errorf("while rendering message: %w", rendered.error());
  if (!TrimSpace(*rendered).empty()) WriteOut(*rendered + "\n");
  return {};
}

}  // namespace velum
