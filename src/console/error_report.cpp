#include "console/error_report.h"

#include <re2/re2.h>

#include "base/text.h"

namespace velum {

std::vector<std::string> ErrorChainMessages(const Error& error) {
  std::vector<std::string> messages;
  for (const Error* e = &error; e != nullptr;) {
    const Error* cause = e->cause();
    const std::string& text = e->text();
    if (cause == nullptr || !text.ends_with(cause->text())) {
      messages.push_back(text);
      break;
    }
    std::string own = text.substr(0, text.size() - cause->text().size());
    while (!own.empty() && own.back() == ' ') own.pop_back();
    if (own.ends_with(':')) own.pop_back();
    if (!TrimSpace(own).empty()) messages.push_back(own);
    e = cause;
  }
  return messages;
}

namespace {

// A line that keeps the line break before it: an empty or indented line, a
// list item, or a program's labelled line ("fatal: ...").
bool startsOwnLine(const std::string& line) {
  static const RE2 mark(R"((?:[-*]|•|\d+[.)]) .*)");
  static const RE2 label(R"([A-Za-z][A-Za-z-]*: .*)");
  if (line.empty()) return true;
  if (line[0] == ' ' || line[0] == '\t') return true;
  return RE2::FullMatch(line, mark) || RE2::FullMatch(line, label);
}

// A line after which the next one starts anew: one that ends a sentence or
// introduces what follows.
bool endsOwnLine(const std::string& line) {
  std::string end = TrimSpace(line);
  return end.empty() || std::string_view(".!?:").find(end.back()) != std::string_view::npos;
}

// The text's paragraphs, list items and lines of program output: the pieces
// that begin a new line. Other line breaks (prose broken by its writer) join
// lines with a space.
std::vector<std::string> blocksOf(const std::string& text) {
  std::vector<std::string> blocks;
  for (const std::string& raw : Split(text, "\n")) {
    std::string line = raw;
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (!blocks.empty() && !endsOwnLine(blocks.back()) && !startsOwnLine(line)) {
      blocks.back() += " " + line;
      continue;
    }
    blocks.push_back(line);
  }
  return blocks;
}

void wrapBlock(const std::string& block, size_t width, std::vector<std::string>& lines) {
  // A block's own indentation stays on its first line and on its
  // continuation lines.
  size_t start = block.find_first_not_of(" \t");
  if (start == std::string::npos) {
    lines.emplace_back();
    return;
  }
  std::string indent = block.substr(0, start);
  // A list item's continuation lines hang under its text.
  std::string hang = indent;
  static const RE2 mark(R"(((?:[-*]|•|\d+[.)]) ).*)");
  std::string marker;
  if (RE2::FullMatch(block.substr(start), mark, &marker)) {
    hang += std::string(DisplayWidth(marker), ' ');
  }
  std::string line = indent;
  size_t used = DisplayWidth(indent);
  bool empty = true;
  for (const std::string& word : Split(block.substr(start), " ")) {
    if (word.empty()) continue;
    size_t w = DisplayWidth(word);
    if (!empty && used + 1 + w > width) {
      lines.push_back(line);
      line = hang;
      used = DisplayWidth(hang);
      empty = true;
    }
    if (!empty) {
      line += ' ';
      ++used;
    }
    line += word;
    used += w;
    empty = false;
  }
  lines.push_back(line);
}

}  // namespace

std::vector<std::string> WrapMessage(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  std::string trimmed = TrimSpace(text);
  for (const std::string& block : blocksOf(trimmed)) wrapBlock(block, width, lines);
  if (lines.empty()) lines.emplace_back();
  return lines;
}

}  // namespace velum
