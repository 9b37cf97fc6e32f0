#include "install/hook_prompt.h"

#include <algorithm>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "base/visible.h"

namespace velum {

namespace {

constexpr std::string_view kSingleLead = "? Run this command? ";
// At least this many rows of the command are shown, however small the
// terminal.
constexpr size_t kMinShownRows = 3;
constexpr size_t kMinTextColumns = 20;

// A shown piece of the command: lines first..last (1-based), one line's
// text or a run of empty lines.
struct Entry {
  size_t first = 0, last = 0;
  std::string text;  // visible; empty for a run of empty lines
};

bool isBlank(const std::string& line) {
  return line.find_first_not_of(" \t") == std::string::npos;
}

// The text cut into rows of at most `width` columns.
std::vector<std::string> wrapped(const std::string& text, size_t width) {
  std::vector<std::string> rows;
  std::string row;
  size_t used = 0;
  size_t i = 0;
  while (i < text.size()) {
    auto [rune, length] = DecodeRune(text, i);
    if (length == 0) length = 1;
    std::string_view piece(text.data() + i, length);
    size_t w = DisplayWidth(piece);
    if (used + w > width && !row.empty()) {
      rows.push_back(row);
      row.clear();
      used = 0;
    }
    row.append(piece);
    used += w;
    i += length;
  }
  rows.push_back(row);
  return rows;
}

std::string plural(size_t n, const char* one, const char* many) {
  return Sprintf("%d %s", n, n == 1 ? one : many);
}

}  // namespace

std::string HookQuestion(const std::string& command, size_t columns, size_t rows) {
  columns = std::max<size_t>(columns, kMinTextColumns + 10);
  std::vector<std::string> lines = Split(command, "\n");
  // A final line feed ends the last line; it starts none.
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  for (auto& line : lines) line = VisibleText(line);

  if (lines.size() == 1) {
    size_t width = DisplayWidth(kSingleLead) + DisplayWidth(lines[0]) + 6;  // and " (y/N)"
    size_t needed = (width + columns - 1) / columns;
    if (needed + 1 <= std::max<size_t>(rows, 2)) return "Run this command? " + lines[0];
  }

  std::vector<Entry> entries;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (isBlank(lines[i]) && i + 1 < lines.size() && isBlank(lines[i + 1])) {
      size_t j = i;
      while (j + 1 < lines.size() && isBlank(lines[j + 1])) ++j;
      entries.push_back({i + 1, j + 1, ""});
      i = j;
      continue;
    }
    entries.push_back({i + 1, i + 1, lines[i]});
  }

  const size_t total = lines.size();
  const size_t digits = std::to_string(total).size();
  // "  7 │ text", and "    ┆ text" for what continues a line.
  const std::string blankGutter = std::string(digits + 2, ' ') + "┆ ";
  const size_t textWidth = std::max(kMinTextColumns, columns - 1 - (digits + 4));
  // The heading and the closing question take a row each, a note on what is
  // not shown one more.
  const size_t budget = std::max(kMinShownRows, rows > 3 ? rows - 3 : 0);

  std::string out = "Run this command? It has " + plural(total, "line", "lines") + ":";
  size_t used = 0;
  size_t shownLines = 0;
  size_t cutLine = 0;  // a line shown only in part
  for (const Entry& e : entries) {
    std::string number = std::to_string(e.first);
    std::string gutter = std::string(digits - number.size() + 1, ' ') + number + " │ ";
    if (e.last > e.first) {
      if (used + 1 > budget) break;
      out += "\n" + blankGutter + "(" + plural(e.last - e.first + 1, "empty line", "empty lines") +
             ": " + std::to_string(e.first) + " to " + std::to_string(e.last) + ")";
      ++used;
      shownLines = e.last;
      continue;
    }
    std::vector<std::string> pieces = wrapped(e.text, textWidth);
    if (used + 1 > budget) break;
    size_t fit = std::min(pieces.size(), budget - used);
    for (size_t k = 0; k < fit; ++k) {
      out += "\n" + (k == 0 ? gutter : blankGutter) + pieces[k];
    }
    used += fit;
    shownLines = e.last;
    if (fit < pieces.size()) {
      cutLine = e.first;
      break;
    }
  }

  size_t hidden = total - shownLines;
  if (cutLine != 0 || hidden != 0) {
    std::string note = "(";
    if (cutLine != 0) note += "the rest of line " + std::to_string(cutLine);
    if (cutLine != 0 && hidden != 0) note += " and ";
    if (hidden != 0) note += plural(hidden, "more line", "more lines");
    note += " not shown)";
    out += "\n" + blankGutter + note;
    return out + "\nRun all of it, even what is not shown?";
  }
  return out + "\nRun all " + plural(total, "line", "lines") + " shown above?";
}

}  // namespace velum
