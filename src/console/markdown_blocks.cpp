/*
 * Turns the block nodes of a cmark tree into painted lines collected in BlockRenderer::lines.
 * RenderBlocks hands each visible child of a node to renderBlock, while quotes and list items push
 * a LinePrefix and call RenderBlocks again for what they hold. EmitLine and EmitBlank put the open
 * prefixes in front of the text. A prefix has to be pushed before ContentWidth is asked, or the
 * text would be wrapped too wide, and popped before the next sibling is rendered.
 */
#include "console/markdown_blocks.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cctype>
#include <cstring>
#include <string_view>

#include "base/text.h"
#include "base/visible.h"
#include "console/markdown.h"
#include "console/markdown_inline.h"
#include "console/markdown_table.h"

namespace velum {

namespace {

constexpr std::string_view kMargin = "  ";
constexpr size_t kMinContentWidth = 20;
constexpr const char* kBullets[] = {"•", "◦", "▪"};

void appendLine(StyledLine& to, const StyledLine& from) {
  to.insert(to.end(), from.begin(), from.end());
}

StyledLine spaces(size_t n) {
  return {{std::string(n, ' '), ""}};
}

// The text of an HTML block without its tags and comments, one entry per
// line that still holds something.
std::vector<std::string> htmlBlockText(const std::string& html) {
  std::string text;
  size_t i = 0;
  while (i < html.size()) {
    // Comments are tested before tags because "<!" also passes the tag test: ended at the first
    // '>', "<!-- a > b -->" would leave " b -->" behind. An unclosed comment swallows the rest.
    if (html.compare(i, 4, "<!--") == 0) {
      size_t end = html.find("-->", i + 4);
      i = end == std::string::npos ? html.size() : end + 3;
      continue;
    }
    if (html[i] == '<' && i + 1 < html.size() &&
        (std::isalpha(static_cast<unsigned char>(html[i + 1])) || html[i + 1] == '/' ||
         html[i + 1] == '!' || html[i + 1] == '?')) {
      size_t end = html.find('>', i);
      i = end == std::string::npos ? html.size() : end + 1;
      continue;
    }
    text += html[i++];
  }
  std::vector<std::string> lines;
  for (const std::string& line : Split(text, "\n")) {
    std::string trimmed = TrimSpace(line);
    if (!trimmed.empty()) lines.push_back(trimmed);
  }
  return lines;
}

// A paragraph line that opens with ": " gives a definition of the term on
// the line before it.
bool isDefinitionLine(const InlineRun& line) {
  if (line.empty() || line.front().kind != InlinePiece::Kind::Text) return false;
  const std::string& t = line.front().text;
  return !t.empty() && t[0] == ':' && (t.size() == 1 || t[1] == ' ' || t[1] == '\t');
}

// Makes the same test as isDefinitionLine on the parsed node, so a neighbouring paragraph can be
// checked without building its run. Null is accepted, since renderParagraph passes the next
// sibling unchecked.
bool startsWithDefinition(cmark_node* node) {
  if (!node || cmark_node_get_type(node) != CMARK_NODE_PARAGRAPH) return false;
  cmark_node* first = cmark_node_first_child(node);
  if (!first || cmark_node_get_type(first) != CMARK_NODE_TEXT) return false;
  std::string t = literalOf(first);
  return !t.empty() && t[0] == ':' && (t.size() == 1 || t[1] == ' ' || t[1] == '\t');
}

bool isParagraph(cmark_node* node) {
  return node && cmark_node_get_type(node) == CMARK_NODE_PARAGRAPH;
}

// Whether a block writes anything at all (so that it gets its blank line).
bool isVisible(BlockRenderer& r, cmark_node* node) {
  // The built run is measured because a paragraph can hold nothing but left-out HTML tags, which
  // gives a width of 0.
  switch (cmark_node_get_type(node)) {
    case CMARK_NODE_PARAGRAPH:
    case CMARK_NODE_HEADING: return RunWidth(BuildInlineRun(node, r.palette, "")) > 0;
    case CMARK_NODE_HTML_BLOCK: return !htmlBlockText(literalOf(node)).empty();
    default: return true;
  }
}

// Starts with one empty line, so the result has at least one entry and renderParagraph may read
// lines[0] unchecked. Hard breaks stay inside their line.
std::vector<InlineRun> splitAtSoftBreaks(const InlineRun& run) {
  std::vector<InlineRun> lines(1);
  for (const InlinePiece& piece : run) {
    if (piece.kind == InlinePiece::Kind::SoftBreak) {
      lines.emplace_back();
    } else {
      lines.back().push_back(piece);
    }
  }
  return lines;
}

void emitIndented(BlockRenderer& r, const InlineRun& run, size_t indent) {
  // The indent is pushed before ContentWidth is called, so wrapped lines are both indented and
  // shortened: at the top level an indent of 4 leaves 80 - 2 - 4 = 74 columns.
  r.prefixes.push_back({spaces(indent), spaces(indent)});
  EmitLines(r, WrapRun(run, ContentWidth(r)));
  r.prefixes.pop_back();
}

// Terms and their definitions ("Term" followed by ": definition" lines);
// lines that belong to neither stay ordinary text.
void renderDefinitions(BlockRenderer& r, const std::vector<InlineRun>& lines) {
  enum class Kind { Plain, Term, Definition };
  // The lines "Intro", "Term", ": one", ": two" and "more of two" become a Plain, a Term and two
  // Definition groups, the last one holding "two more of two".
  std::vector<std::pair<Kind, InlineRun>> groups;
  for (size_t i = 0; i < lines.size(); ++i) {
    InlineRun line = lines[i];
    if (isDefinitionLine(line)) {
      std::string& t = line.front().text;
      size_t start = t.find_first_not_of(" \t", 1);
      t = start == std::string::npos ? "" : t.substr(start);
      groups.emplace_back(Kind::Definition, line);
    } else if (i + 1 < lines.size() && isDefinitionLine(lines[i + 1])) {
      groups.emplace_back(Kind::Term, RestyleRun(line, r.palette.term));
    } else if (!groups.empty() && groups.back().first != Kind::Term) {
      groups.back().second.push_back({InlinePiece::Kind::SoftBreak, "", ""});
      groups.back().second.insert(groups.back().second.end(), line.begin(), line.end());
    } else {
      groups.emplace_back(Kind::Plain, line);
    }
  }
  for (const auto& [kind, run] : groups) {
    emitIndented(r, run, kind == Kind::Definition ? 4 : 0);
  }
}

void renderParagraph(BlockRenderer& r, cmark_node* node) {
  InlineRun run = BuildInlineRun(node, r.palette, "");
  std::vector<InlineRun> lines = splitAtSoftBreaks(run);
  // An opening ": " only counts after another paragraph, which is then its term; for later lines
  // the term can stand in this same paragraph.
  bool hasDefinitions = isParagraph(cmark_node_previous(node)) && isDefinitionLine(lines[0]);
  for (size_t i = 1; i < lines.size(); ++i) hasDefinitions |= isDefinitionLine(lines[i]);
  if (hasDefinitions) {
    renderDefinitions(r, lines);
    return;
  }
  // A paragraph followed by one that opens with ": " is a term.
  if (startsWithDefinition(cmark_node_next(node))) run = RestyleRun(run, r.palette.term);
  EmitLines(r, WrapRun(run, ContentWidth(r)));
}

void renderHeading(BlockRenderer& r, cmark_node* node) {
  int level = cmark_node_get_heading_level(node);
  if (level == 1) {
    // A band: the title between two spaces on the heading's background.
    const std::string& band = r.palette.heading1;
    InlineRun run = BuildInlineRun(node, r.palette, band);
    size_t width = ContentWidth(r);
    // Two columns are kept back for the band's spaces, so 78 columns of content wrap the title at
    // 76. Each wrapped line gets both spaces.
    for (StyledLine line : WrapRun(run, width > 2 ? width - 2 : 1)) {
      line.insert(line.begin(), {" ", band});
      line.push_back({" ", band});
      EmitLine(r, line);
    }
    return;
  }
  InlineRun run = BuildInlineRun(node, r.palette, r.palette.heading);
  run.insert(run.begin(), {InlinePiece::Kind::Text,
                           std::string(static_cast<size_t>(level), '#') + " ", r.palette.heading});
  EmitLines(r, WrapRun(run, ContentWidth(r)));
}

void renderCodeBlock(BlockRenderer& r, cmark_node* node) {
  // Tabs are expanded before the text is made visible, which would turn
  // them into spaces without regard to tab stops.
  const char* literal = cmark_node_get_literal(node);
  std::string code = literal ? literal : "";
  if (!code.empty() && code.back() == '\n') code.pop_back();
  size_t width = ContentWidth(r);
  for (const std::string& line : Split(code, "\n")) {
    if (line.empty()) {
      EmitLine(r, {});
      continue;
    }
    // Two columns go to the indent of each cut piece. The subtraction can't wrap around because
    // ContentWidth is at least kMinContentWidth.
    for (StyledLine piece :
         CutText(VisibleText(ExpandTabs(line)), r.palette.codeBlock, width - 2)) {
      piece.insert(piece.begin(), {"  ", ""});
      EmitLine(r, piece);
    }
  }
}

void renderHTMLBlock(BlockRenderer& r, cmark_node* node) {
  size_t width = ContentWidth(r);
  for (const std::string& line : htmlBlockText(literalOf(node))) {
    InlineRun run = {{InlinePiece::Kind::Text, line, r.palette.html}};
    EmitLines(r, WrapRun(run, width));
  }
}

void renderRule(BlockRenderer& r) {
  std::string line;
  for (size_t i = ContentWidth(r); i > 0; --i) line += "─";
  EmitLine(r, {{line, r.palette.rule}});
}

// Past this many enclosing quotes and lists, what lies deeper is written as
// plain text: the nesting of a theme's text is not bounded.
constexpr size_t kMaxBlockDepth = 16;

// Must run before the caller pushes its own prefix: seventeen nested quotes draw 16 bars, and the
// innermost is flattened to text. True is returned even when that text is empty, so the caller
// stops descending.
bool tooDeep(BlockRenderer& r, cmark_node* node) {
  if (r.prefixes.size() < kMaxBlockDepth) return false;
  std::string text = InlinePlainText(node);
  if (!text.empty()) EmitLines(r, WrapRun({{InlinePiece::Kind::Text, text, ""}}, ContentWidth(r)));
  return true;
}

void renderQuote(BlockRenderer& r, cmark_node* node) {
  if (tooDeep(r, node)) return;
  StyledLine bar = {{"│ ", r.palette.quote}};
  r.prefixes.push_back({bar, bar});
  RenderBlocks(r, node, false);
  r.prefixes.pop_back();
}

// The text in front of a list item: its bullet or number and, for a task,
// the box.
StyledLine itemMarker(BlockRenderer& r, cmark_node* list, cmark_node* item, int number,
                      size_t numberWidth) {
  StyledLine marker;
  if (cmark_node_get_list_type(list) == CMARK_ORDERED_LIST) {
    std::string digits = std::to_string(number);
    if (digits.size() < numberWidth) digits.insert(0, numberWidth - digits.size(), ' ');
    digits += cmark_node_get_list_delim(list) == CMARK_PAREN_DELIM ? ")" : ".";
    marker.push_back({digits + " ", r.palette.bullet});
  }
  // A task box follows the number in an ordered list but replaces the bullet in an unordered one,
  // as a bullet is only added to an empty marker.
  if (isTypeNamed(item, "tasklist")) {
    bool done = cmark_gfm_extensions_get_tasklist_item_checked(item);
    marker.push_back({done ? "[✓]" : "[ ]", done ? r.palette.taskDone : r.palette.taskOpen});
    marker.push_back({" ", ""});
  } else if (marker.empty()) {
    marker.push_back({kBullets[r.listDepth % 3], r.palette.bullet});
    marker.push_back({" ", ""});
  }
  return marker;
}

void renderList(BlockRenderer& r, cmark_node* list) {
  if (tooDeep(r, list)) return;
  bool tight = cmark_node_get_list_tight(list) != 0;
  int number = cmark_node_get_list_start(list);
  int last = number;
  for (cmark_node* item = cmark_node_first_child(list); item; item = cmark_node_next(item)) {
    ++last;
  }
  // Here last is one past the final number: three items starting at 9 leave 12, so the width is
  // that of 11, two digits. A list without items falls back to its start number.
  size_t numberWidth = std::to_string(last > number ? last - 1 : number).size();
  bool first = true;
  for (cmark_node* item = cmark_node_first_child(list); item; item = cmark_node_next(item)) {
    if (!first && !tight) EmitBlank(r);
    first = false;
    StyledLine marker = itemMarker(r, list, item, number++, numberWidth);
    r.prefixes.push_back({marker, spaces(LineWidth(marker))});
    // Raised only after the marker is made, so an outermost list uses kBullets[0] and a list
    // inside it kBullets[1].
    ++r.listDepth;
    RenderBlocks(r, item, tight);
    --r.listDepth;
    if (!r.prefixes.back().used) EmitLine(r, {});  // an empty item still shows its bullet
    r.prefixes.pop_back();
  }
}

void renderBlock(BlockRenderer& r, cmark_node* node) {
  switch (cmark_node_get_type(node)) {
    case CMARK_NODE_PARAGRAPH: renderParagraph(r, node); break;
    case CMARK_NODE_HEADING: renderHeading(r, node); break;
    case CMARK_NODE_CODE_BLOCK: renderCodeBlock(r, node); break;
    case CMARK_NODE_HTML_BLOCK: renderHTMLBlock(r, node); break;
    case CMARK_NODE_THEMATIC_BREAK: renderRule(r); break;
    case CMARK_NODE_BLOCK_QUOTE: renderQuote(r, node); break;
    case CMARK_NODE_LIST: renderList(r, node); break;
    default:
      if (isTypeNamed(node, "table")) {
        RenderTable(r, node);
      } else {
        RenderBlocks(r, node, false);
      }
      break;
  }
}

}  // namespace

// Adding the minimum to the used columns before comparing keeps the unsigned subtraction from
// going below zero. Without prefixes 78 columns are left; with 62 used, 62 + 20 exceeds 80 and the
// answer is 20, so such lines may reach 82.
size_t ContentWidth(const BlockRenderer& r) {
  size_t used = kMargin.size();
  for (const LinePrefix& p : r.prefixes) used += LineWidth(p.rest);
  return used + kMinContentWidth > kMarkdownWidth ? kMinContentWidth : kMarkdownWidth - used;
}

void EmitLine(BlockRenderer& r, const StyledLine& content) {
  StyledLine line = {{std::string(kMargin), ""}};
  // An open prefix is marked used by the first line written inside it, however deeply that line is
  // nested. For "- - a" both bullets are still unused and land on one line; a further line gets
  // the spaces of both.
  for (LinePrefix& p : r.prefixes) {
    appendLine(line, p.used ? p.rest : p.first);
    p.used = true;
  }
  appendLine(line, content);
  r.lines.push_back(PaintLine(line, r.palette.text));
}

void EmitLines(BlockRenderer& r, const std::vector<StyledLine>& content) {
  for (const StyledLine& line : content) EmitLine(r, line);
}

void EmitBlank(BlockRenderer& r) {
  StyledLine line = {{std::string(kMargin), ""}};
  bool visible = false;
  // Only rest is read and used is left alone, so a gap never uses up a bullet that is still to be
  // shown.
  for (const LinePrefix& p : r.prefixes) {
    appendLine(line, p.rest);
    for (const StyledText& part : p.rest) {
      visible |= part.text.find_first_not_of(' ') != std::string::npos;
    }
  }
  // Margin and list indents alone show nothing, so the line is stored as a truly empty string
  // without colour codes.
  if (!visible) {
    r.lines.emplace_back();
    return;
  }
  // No trailing spaces after the last bar.
  while (!line.empty()) {
    std::string& t = line.back().text;
    size_t end = t.find_last_not_of(' ');
    if (end != std::string::npos) {
      t.erase(end + 1);
      break;
    }
    line.pop_back();
  }
  r.lines.push_back(PaintLine(line, r.palette.text));
}

void RenderBlocks(BlockRenderer& r, cmark_node* parent, bool tight) {
  bool first = true;
  for (cmark_node* node = cmark_node_first_child(parent); node; node = cmark_node_next(node)) {
    // Skipped before the gap is written, so a hidden block, such as a comment between two
    // paragraphs, doesn't double the empty line.
    if (!isVisible(r, node)) continue;
    // A definition paragraph stays right under its term.
    bool underTerm = startsWithDefinition(node) && isParagraph(cmark_node_previous(node));
    if (!first && !tight && !underTerm) EmitBlank(r);
    first = false;
    renderBlock(r, node);
  }
}

}  // namespace velum
