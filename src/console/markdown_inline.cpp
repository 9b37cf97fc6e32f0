#include "console/markdown_inline.h"

#include <cmark-gfm.h>

#include <cstring>
#include <string_view>

namespace velum {

std::string literalOf(cmark_node* node) {
  const char* literal = cmark_node_get_literal(node);
  return literal ? literal : "";
}

bool isTypeNamed(cmark_node* node, const char* name) {
  const char* type = cmark_node_get_type_string(node);
  return type && std::strcmp(type, name) == 0;
}

namespace {

// <br>, <br/> and <br /> in any case.
bool isLineBreakTag(std::string_view html) {
  std::string lower;
  for (char c : html) {
    if (c != ' ') lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return lower == "<br>" || lower == "<br/>";
}

// Whether a link's text is its address (autolinks, and links written as
// their own address), perhaps without the scheme.
bool isOwnAddress(const std::string& text, const std::string& url) {
  for (const char* scheme : {"", "http://", "https://", "mailto:"}) {
    if (url == scheme + text) return true;
  }
  return false;
}

void addText(InlineRun& run, std::string text, const std::string& style) {
  run.push_back({InlinePiece::Kind::Text, std::move(text), style});
}

void buildInto(InlineRun& run, cmark_node* parent, const MarkdownStyle& palette,
               const std::string& style, bool inLink) {
  for (cmark_node* node = cmark_node_first_child(parent); node; node = cmark_node_next(node)) {
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_TEXT: addText(run, literalOf(node), style); break;
      case CMARK_NODE_SOFTBREAK: run.push_back({InlinePiece::Kind::SoftBreak, "", ""}); break;
      case CMARK_NODE_LINEBREAK: run.push_back({InlinePiece::Kind::HardBreak, "", ""}); break;
      case CMARK_NODE_CODE: addText(run, literalOf(node), JoinStyles(style, palette.code)); break;
      case CMARK_NODE_HTML_INLINE:
        // Tags are left out (their content is ordinary text around them),
        // except line breaks.
        if (isLineBreakTag(literalOf(node))) {
          run.push_back({InlinePiece::Kind::HardBreak, "", ""});
        }
        break;
      case CMARK_NODE_EMPH:
        buildInto(run, node, palette, JoinStyles(style, palette.emph), inLink);
        break;
      case CMARK_NODE_STRONG:
        buildInto(run, node, palette, JoinStyles(style, palette.strong), inLink);
        break;
      case CMARK_NODE_LINK: {
        // The text, then the address unless the text already shows it (or
        // it points into the document itself).
        const char* url = cmark_node_get_url(node);
        std::string address = url ? url : "";
        bool ownAddress = isOwnAddress(InlinePlainText(node), address);
        buildInto(run, node, palette,
                  JoinStyles(style, ownAddress ? palette.url : palette.linkText), true);
        if (!ownAddress && !address.empty() && address[0] != '#') {
          addText(run, " ", style);
          addText(run, address, JoinStyles(style, palette.url));
        }
        break;
      }
      case CMARK_NODE_IMAGE: {
        std::string alt = InlinePlainText(node);
        addText(run, alt.empty() ? "image" : alt, JoinStyles(style, palette.image));
        const char* url = cmark_node_get_url(node);
        if (!inLink && url && *url) {
          addText(run, " ", style);
          addText(run, url, JoinStyles(style, palette.url));
        }
        break;
      }
      default:
        if (isTypeNamed(node, "strikethrough")) {
          buildInto(run, node, palette, JoinStyles(style, palette.strike), inLink);
        } else {
          buildInto(run, node, palette, style, inLink);
        }
        break;
    }
  }
}

}  // namespace

InlineRun BuildInlineRun(cmark_node* block, const MarkdownStyle& palette,
                         const std::string& style) {
  InlineRun run;
  buildInto(run, block, palette, style, false);
  return run;
}

std::string InlinePlainText(cmark_node* node) {
  std::string text;
  for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
    switch (cmark_node_get_type(child)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE: text += literalOf(child); break;
      case CMARK_NODE_SOFTBREAK:
      case CMARK_NODE_LINEBREAK: text += ' '; break;
      default: text += InlinePlainText(child); break;
    }
  }
  return text;
}

InlineRun RestyleRun(const InlineRun& run, const std::string& style) {
  InlineRun out = run;
  for (InlinePiece& piece : out) piece.style = JoinStyles(style, piece.style);
  return out;
}

}  // namespace velum
