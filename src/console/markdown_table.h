// Tables: columns as wide as their widest cell (narrowed, with the cells
// wrapped, when the table would not fit), cells aligned as the delimiter row
// asks, columns separated by light vertical lines and the header underlined.
#pragma once

#include "console/markdown_blocks.h"

struct cmark_node;

namespace velum {

// Renders a table node within the width the enclosing blocks leave.
void RenderTable(BlockRenderer& r, cmark_node* table);

}  // namespace velum
