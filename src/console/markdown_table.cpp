/*
 * Lays out a table node in three steps: build the styled run of each cell, choose the column
 * widths, then wrap the cells and write each row line by line through EmitLine. The widths have to
 * be final before any cell is wrapped, because row heights, padding and the rule under the header
 * all follow from them.
 */
#include "console/markdown_table.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <numeric>

#include "console/markdown_blocks.h"
#include "console/markdown_inline.h"

namespace velum {

namespace {

constexpr size_t kMinColumnWidth = 3;
constexpr std::string_view kSeparator = " │ ";
// Counted in columns, not bytes, so kSeparator.size() would be too large. kSeparator and kCrossing
// must both stay this wide, or the rule no longer meets the bars.
constexpr size_t kSeparatorWidth = 3;
constexpr std::string_view kCrossing = "─┼─";

struct TableRow {
  bool header = false;
  std::vector<InlineRun> cells;
};

std::string repeat(std::string_view piece, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// Narrows the widest columns, one column at a time, until the table fits:
// first down to their longest words, then, if need be, further.
void fitColumns(std::vector<size_t>& widths, const std::vector<size_t>& longestWords,
                size_t available) {
  size_t total = std::accumulate(widths.begin(), widths.end(), size_t{0});
  // With widths 60 and 41, longest words 60 and 30, and 75 available, the first pass can only
  // shrink the second column to 30. The second pass ignores words and takes the first down to 45.
  for (bool keepWords : {true, false}) {
    while (total > available) {
      size_t widest = widths.size();
      for (size_t c = 0; c < widths.size(); ++c) {
        size_t floor = keepWords ? std::max(longestWords[c], kMinColumnWidth) : kMinColumnWidth;
        if (widths[c] > floor && (widest == widths.size() || widths[c] > widths[widest])) {
          widest = c;
        }
      }
      // Each column is at its floor. The first pass then gives way to the second; after the second
      // the widths stay as they are, even if their total is still above available.
      if (widest == widths.size()) break;
      --widths[widest];
      --total;
    }
  }
}

StyledLine alignCell(const StyledLine& content, size_t width, char alignment) {
  size_t used = LineWidth(content);
  size_t gap = used < width ? width - used : 0;
  // An odd gap puts the extra space on the right when centring: 3 splits into 1 and 2. Other
  // values than 'r' and 'c' align left.
  size_t left = alignment == 'r' ? gap : alignment == 'c' ? gap / 2 : 0;
  StyledLine cell;
  if (left > 0) cell.push_back({std::string(left, ' '), ""});
  cell.insert(cell.end(), content.begin(), content.end());
  if (gap > left) cell.push_back({std::string(gap - left, ' '), ""});
  return cell;
}

}  // namespace

void RenderTable(BlockRenderer& r, cmark_node* table) {
  size_t columns = cmark_gfm_extensions_get_table_columns(table);
  if (columns == 0) return;
  const uint8_t* alignments = cmark_gfm_extensions_get_table_alignments(table);
  std::vector<TableRow> rows;
  for (cmark_node* row = cmark_node_first_child(table); row; row = cmark_node_next(row)) {
    TableRow tableRow;
    tableRow.header = cmark_gfm_extensions_get_table_row_is_header(row) != 0;
    std::string style = tableRow.header ? r.palette.tableHeader : "";
    for (cmark_node* cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell)) {
      tableRow.cells.push_back(BuildInlineRun(cell, r.palette, style));
    }
    // Fills short rows with empty cells, as the loops below index every row up to columns.
    tableRow.cells.resize(columns);
    rows.push_back(std::move(tableRow));
  }

  std::vector<size_t> widths(columns, 1), longestWords(columns, 1);
  for (const TableRow& row : rows) {
    for (size_t c = 0; c < columns; ++c) {
      widths[c] = std::max(widths[c], RunWidth(row.cells[c]));
      longestWords[c] = std::max(longestWords[c], LongestWordWidth(row.cells[c]));
    }
  }
  size_t separators = (columns - 1) * kSeparatorWidth;
  size_t available = ContentWidth(r);
  fitColumns(widths, longestWords, available > separators ? available - separators : columns);

  const StyledText separator = {std::string(kSeparator), r.palette.tableBorder};
  for (const TableRow& row : rows) {
    std::vector<std::vector<StyledLine>> cells;
    // Starts at 1 so that a row of empty cells still takes up a line.
    size_t height = 1;
    for (size_t c = 0; c < columns; ++c) {
      cells.push_back(WrapRun(row.cells[c], widths[c]));
      height = std::max(height, cells.back().size());
    }
    for (size_t i = 0; i < height; ++i) {
      StyledLine line;
      for (size_t c = 0; c < columns; ++c) {
        if (c > 0) line.push_back(separator);
        char alignment = alignments ? static_cast<char>(alignments[c]) : 0;
        StyledLine content = i < cells[c].size() ? cells[c][i] : StyledLine{};
        StyledLine cell = alignCell(content, widths[c], alignment);
        line.insert(line.end(), cell.begin(), cell.end());
      }
      // No padding after the last column.
      while (!line.empty() && line.back().text.find_first_not_of(' ') == std::string::npos) {
        line.pop_back();
      }
      EmitLine(r, line);
    }
    if (row.header) {
      // For widths 9, 1 and 5 the rule spans 9 + 3 + 1 + 3 + 5 = 21 columns, with each crossing
      // right under a bar.
      std::string rule;
      for (size_t c = 0; c < columns; ++c) {
        if (c > 0) rule += kCrossing;
        rule += repeat("─", widths[c]);
      }
      EmitLine(r, {{rule, r.palette.tableBorder}});
    }
  }
}

}  // namespace velum
