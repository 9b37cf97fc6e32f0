/*
 * Flattens the inline nodes below a block into one run of styled pieces. buildInto walks the tree
 * recursively and hands each child the style joined so far, so nested emphasis adds up and ends
 * with its node. InlinePlainText is the counterpart without styles or recursion; it serves link
 * comparison, image descriptions and content nested too deep for buildInto.
 */
#include "console/markdown_inline.h"

#include <cmark-gfm.h>

#include <cstring>
#include <string_view>

#include "base/visible.h"

namespace velum {

// cmark gives null for node types that carry no literal, so the pointer is checked before it is
// used as text.
std::string literalOf(cmark_node* node) {
  const char* literal = cmark_node_get_literal(node);
  return literal ? VisibleText(literal) : "";
}

std::string urlOf(cmark_node* node) {
  const char* url = cmark_node_get_url(node);
  return url ? VisibleText(url) : "";
}

bool isTypeNamed(cmark_node* node, const char* name) {
  const char* type = cmark_node_get_type_string(node);
  return type && std::strcmp(type, name) == 0;
}

namespace {

// <br>, <br/> and <br /> in any case.
bool isLineBreakTag(std::string_view html) {
  // Spaces are dropped wherever they stand, so "<BR />" becomes "<br/>". A tag with attributes
  // doesn't match.
  std::string lower;
  for (char c : html) {
    if (c != ' ') lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return lower == "<br>" || lower == "<br/>";
}

// Whether a link's text is its address (autolinks, and links written as
// their own address), perhaps without the scheme.
bool isOwnAddress(const std::string& text, const std::string& url) {
  // The empty entry covers text equal to the address; a bare mail address matches through
  // "mailto:".
  for (const char* scheme : {"", "http://", "https://", "mailto:"}) {
    if (url == scheme + text) return true;
  }
  return false;
}

void addText(InlineRun& run, std::string text, const std::string& style) {
  run.push_back({InlinePiece::Kind::Text, std::move(text), style});
}

void buildInto(InlineRun& run, cmark_node* parent, const MarkdownStyle& palette,
               const std::string& style, bool inLink, int depth) {
  // The block's own children are at depth 0, so 33 levels are walked before the rest is added as a
  // single piece in the style reached by then.
  if (depth > kMaxInlineDepth) {
    addText(run, InlinePlainText(parent), style);
    return;
  }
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
        buildInto(run, node, palette, JoinStyles(style, palette.emph), inLink, depth + 1);
        break;
      case CMARK_NODE_STRONG:
        buildInto(run, node, palette, JoinStyles(style, palette.strong), inLink, depth + 1);
        break;
      case CMARK_NODE_LINK: {
        // The text, then the address unless the text already shows it (or
        // it points into the document itself).
        std::string address = urlOf(node);
        bool ownAddress = isOwnAddress(InlinePlainText(node), address);
        // Passing true for inLink makes an image inside the link leave out its own address, so a
        // linked badge is followed by the link's target alone.
        buildInto(run, node, palette,
                  JoinStyles(style, ownAddress ? palette.url : palette.linkText), true, depth + 1);
        if (!ownAddress && !address.empty() && address[0] != '#') {
          // The space takes the surrounding style, not the address style, whose underline would
          // otherwise begin before the address.
          addText(run, " ", style);
          addText(run, address, JoinStyles(style, palette.url));
        }
        break;
      }
      case CMARK_NODE_IMAGE: {
        std::string alt = InlinePlainText(node);
        addText(run, alt.empty() ? "image" : alt, JoinStyles(style, palette.image));
        std::string url = urlOf(node);
        if (!inLink && !url.empty()) {
          addText(run, " ", style);
          addText(run, url, JoinStyles(style, palette.url));
        }
        break;
      }
      default:
        if (isTypeNamed(node, "strikethrough")) {
          buildInto(run, node, palette, JoinStyles(style, palette.strike), inLink, depth + 1);
        } else {
          buildInto(run, node, palette, style, inLink, depth + 1);
        }
        break;
    }
  }
}

}  // namespace

InlineRun BuildInlineRun(cmark_node* block, const MarkdownStyle& palette,
                         const std::string& style) {
  InlineRun run;
  buildInto(run, block, palette, style, false, 0);
  return run;
}

std::string InlinePlainText(cmark_node* node) {
  // Walked without recursion: the nesting of a theme's text is not bounded.
  std::string text;
  cmark_iter* iter = cmark_iter_new(node);
  for (cmark_event_type event = cmark_iter_next(iter); event != CMARK_EVENT_DONE;
       event = cmark_iter_next(iter)) {
    // Container nodes are reported again on exit; acting on entry alone handles each of them once.
    if (event != CMARK_EVENT_ENTER) continue;
    cmark_node* child = cmark_iter_get_node(iter);
    if (child == node) continue;
    switch (cmark_node_get_type(child)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE:
      case CMARK_NODE_CODE_BLOCK: text += literalOf(child); break;
      case CMARK_NODE_SOFTBREAK:
      case CMARK_NODE_LINEBREAK: text += ' '; break;
      case CMARK_NODE_PARAGRAPH:
      case CMARK_NODE_HEADING:
        // Keeps the words of neighbouring blocks apart: paragraphs "a" and "b" give "a b". No
        // space is added at the start or after another space.
        if (!text.empty() && text.back() != ' ') text += ' ';
        break;
      default: break;
    }
  }
  cmark_iter_free(iter);
  return text;
}

InlineRun RestyleRun(const InlineRun& run, const std::string& style) {
  InlineRun out = run;
  // The new style goes in front because later SGR parameters override earlier ones: inline code in
  // a term keeps its own foreground colour and still gains the term's bold.
  for (InlinePiece& piece : out) piece.style = JoinStyles(style, piece.style);
  return out;
}

}  // namespace velum
