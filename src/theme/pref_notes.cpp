#include "theme/pref_notes.h"

#include <vector>

#include "base/text.h"
#include "base/user_pref_line.h"

namespace velum {

namespace {

constexpr std::string_view kDecoration = "=-*#~+_/\\";

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

size_t leadingDecoration(std::string_view s) {
  size_t n = 0;
  while (n < s.size() && kDecoration.find(s[n]) != std::string_view::npos) ++n;
  return n;
}

size_t trailingDecoration(std::string_view s) {
  size_t n = 0;
  while (n < s.size() && kDecoration.find(s[s.size() - 1 - n]) != std::string_view::npos) ++n;
  return n;
}

// The text of a comment (markers and blanks taken off).
std::string commentText(std::string_view text) {
  std::string t = TrimSpace(text);
  std::string_view v = t;
  if (startsWith(v, "//")) {
    v.remove_prefix(2);
  } else if (startsWith(v, "/*")) {
    v.remove_prefix(2);
  }
  if (v.size() >= 2 && v.substr(v.size() - 2) == "*/") v.remove_suffix(2);
  std::string out = TrimSpace(v);
  // The leading star of a line inside a block comment.
  if (startsWith(out, "* ") || out == "*") out = TrimSpace(std::string_view(out).substr(1));
  return out;
}

struct Heading {
  bool isHeading = false;
  bool isRule = false;  // decoration only
  std::string title;
};

// "== Tabs ==", "** Options ***", "-- Chrome --": decoration of two or more
// characters around (or before) the title.
Heading headingOf(const std::string& text) {
  Heading h;
  size_t lead = leadingDecoration(text);
  if (lead == text.size()) {
    h.isRule = !text.empty();
    return h;
  }
  size_t trail = trailingDecoration(text);
  if (lead >= 2 || trail >= 2) {
    h.isHeading = true;
    h.title = TrimChars(TrimSpace(text), std::string(kDecoration) + " \t");
  }
  return h;
}

std::string trailingComment(std::string_view rest) {
  std::string t = TrimSpace(rest);
  if (startsWith(t, "//") || startsWith(t, "/*")) return commentText(t);
  return "";
}

}  // namespace

std::map<std::string, PrefNote> ReadPrefNotes(std::string_view userJS) {
  std::map<std::string, PrefNote> notes;
  std::string heading;
  std::string paragraphTitle;
  bool paragraphHasPref = false;
  std::vector<std::string> above;  // comment lines since the last other line
  bool inBlockComment = false;
  bool inVelumBlock = false;

  size_t pos = 0;
  while (pos <= userJS.size()) {
    size_t eol = userJS.find('\n', pos);
    if (eol == std::string_view::npos) eol = userJS.size();
    std::string_view line = userJS.substr(pos, eol - pos);
    pos = eol + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string trimmed = TrimSpace(line);

    if (inVelumBlock) {
      if (trimmed == kChosenBlockEnd) inVelumBlock = false;
      continue;
    }
    if (trimmed == kChosenBlockStart) {
      inVelumBlock = true;
      continue;
    }
    if (trimmed.empty()) {
      above.clear();
      paragraphTitle.clear();
      paragraphHasPref = false;
      continue;
    }
    if (startsWith(trimmed, kOverriddenMark)) trimmed.erase(0, kOverriddenMark.size());

    std::optional<UserPrefLine> pref;
    if (!inBlockComment) pref = ParseUserPrefLine(trimmed);
    if (pref) {
      PrefNote& note = notes[pref->name];
      std::string description = trailingComment(std::string_view(trimmed).substr(pref->end));
      if (description.empty()) description = Join(above, " ");
      if (description.empty()) description = paragraphTitle;
      if (note.description.empty()) note.description = description;
      if (note.heading.empty()) note.heading = heading;
      if (!pref->commentedOut) note.value = pref->value;
      if (!paragraphHasPref) {
        paragraphTitle = Join(above, " ");
        paragraphHasPref = true;
      }
      above.clear();
      continue;
    }

    bool comment = inBlockComment || startsWith(trimmed, "//") || startsWith(trimmed, "/*");
    if (!comment) {
      above.clear();
      continue;
    }
    if (startsWith(trimmed, "/*") && !inBlockComment) {
      inBlockComment = trimmed.find("*/", 2) == std::string::npos;
    } else if (inBlockComment && trimmed.find("*/") != std::string::npos) {
      inBlockComment = false;
    }
    std::string text = commentText(trimmed);
    Heading h = headingOf(text);
    if (h.isHeading) {
      heading = h.title;
      above.clear();
    } else if (!h.isRule && !text.empty()) {
      above.push_back(std::move(text));
    }
  }
  return notes;
}

}  // namespace velum
