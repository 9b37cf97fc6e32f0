// The block layer of the terminal Markdown renderer: output lines with the
// prefixes of enclosing lists and quotes, and the rendering of block nodes.
#pragma once

#include <string>
#include <vector>

#include "console/markdown_style.h"
#include "console/markdown_wrap.h"

struct cmark_node;

namespace velum {

// What enclosing blocks put in front of a line: `first` in front of the
// first line written inside them (a list bullet), `rest` in front of the
// others (as wide as `first`).
struct LinePrefix {
  StyledLine first;
  StyledLine rest;
  bool used = false;
};

struct BlockRenderer {
  const MarkdownStyle& palette;
  std::vector<std::string> lines;  // painted output lines
  std::vector<LinePrefix> prefixes;
  int listDepth = 0;
};

// Columns left for content inside the current prefixes (at least a few).
size_t ContentWidth(const BlockRenderer& r);
// Writes one content line behind the margin and the current prefixes.
void EmitLine(BlockRenderer& r, const StyledLine& content);
void EmitLines(BlockRenderer& r, const std::vector<StyledLine>& content);
// Writes the empty line between two blocks (showing quote bars, if any).
void EmitBlank(BlockRenderer& r);

// Renders the block children of a node, an empty line between two of them
// unless `tight`.
void RenderBlocks(BlockRenderer& r, cmark_node* parent, bool tight);

}  // namespace velum
