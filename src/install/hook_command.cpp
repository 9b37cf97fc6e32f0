#include "install/hook_command.h"

#include <vector>

#include "base/text.h"
#include "theme/mustache_render.h"

namespace velum {

namespace {

// Where a character of a bash command stands.
enum class Quoting { None, Single, Double, Dollar, Backtick };

bool meansNothingToShell(char c) {
  if (static_cast<unsigned char>(c) >= 0x80) return true;  // UTF-8 letters
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("_-./:,+=@%").find(c) != std::string_view::npos;
}

std::string backslashed(const std::string& value, std::string_view special) {
  std::string out;
  for (char c : value) {
    if (special.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

std::string quotedFor(Quoting where, const std::string& value) {
  switch (where) {
    case Quoting::None: return ShellWord(value);
    case Quoting::Single: return ReplaceAll(value, "'", "'\\''");
    case Quoting::Double: return backslashed(value, "\\\"$`");
    case Quoting::Dollar: return backslashed(value, "\\'");
    // The text between backticks loses a level of backslashes first.
    case Quoting::Backtick: return backslashed(ShellWord(value), "\\`$");
  }
  return value;
}

// Follows bash's quoting through a command, a piece at a time: what is
// open (quotes, $(...), `...`) at the end of each piece.
class QuotingTracker {
 public:
  Quoting Current() const {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
      switch (it->kind) {
        case Open::Single: return Quoting::Single;
        case Open::Double: return Quoting::Double;
        case Open::Dollar: return Quoting::Dollar;
        case Open::Backtick: return Quoting::Backtick;
        default: return Quoting::None;  // a command inside: quotes start afresh
      }
    }
    return Quoting::None;
  }

  void Feed(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      char next = i + 1 < text.size() ? text[i + 1] : '\0';
      if (escapeNext_) {
        escapeNext_ = false;
        continue;
      }
      if (inComment_) {
        if (c == '\n') inComment_ = false;
        continue;
      }
      Open::Kind top = open_.empty() ? Open::Command : open_.back().kind;
      switch (top) {
        case Open::Single:
          if (c == '\'') open_.pop_back();
          break;
        case Open::Dollar:
          if (c == '\\') escapeNext_ = true;
          if (c == '\'') open_.pop_back();
          break;
        case Open::Double:
          if (c == '\\') {
            escapeNext_ = true;
          } else if (c == '"') {
            open_.pop_back();
          } else if (c == '$' && next == '(') {
            open_.push_back({Open::Subst});
            ++i;
          } else if (c == '`') {
            open_.push_back({Open::Backtick});
          }
          break;
        default: feedCommand(c, next, i);
      }
      wordStart_ =
          c == ' ' || c == '\t' || c == '\n' || c == ';' || c == '&' || c == '|' || c == '(';
    }
  }

 private:
  struct Open {
    enum Kind { Command, Single, Double, Dollar, Subst, Backtick } kind;
    int depth = 0;  // parentheses inside $(...)
  };

  void feedCommand(char c, char next, size_t& i) {
    Open* top = open_.empty() ? nullptr : &open_.back();
    if (c == '\\') {
      escapeNext_ = true;
    } else if (c == '\'') {
      open_.push_back({Open::Single});
    } else if (c == '"') {
      open_.push_back({Open::Double});
    } else if (c == '$' && next == '\'') {
      open_.push_back({Open::Dollar});
      ++i;
    } else if (c == '$' && next == '(') {
      open_.push_back({Open::Subst});
      ++i;
    } else if (c == '`') {
      if (top && top->kind == Open::Backtick) {
        open_.pop_back();
      } else {
        open_.push_back({Open::Backtick});
      }
    } else if (c == '(' && top && top->kind == Open::Subst) {
      ++top->depth;
    } else if (c == ')' && top && top->kind == Open::Subst) {
      if (top->depth == 0) {
        open_.pop_back();
      } else {
        --top->depth;
      }
    } else if (c == '#' && wordStart_) {
      inComment_ = true;
    }
  }

  std::vector<Open> open_;
  bool escapeNext_ = false;
  bool inComment_ = false;
  bool wordStart_ = true;
};

// A tag's name when it is a plain double-brace variable tag ("{{ name }}"),
// else "".
std::string variableName(std::string_view inside) {
  std::string name = TrimSpace(inside);
  if (name.empty() || std::string_view("#^/!>&={").find(name[0]) != std::string_view::npos) {
    return "";
  }
  return name;
}

}  // namespace

std::string ShellWord(const std::string& value) {
  if (value.empty()) return "''";
  bool plain = true;
  for (char c : value) plain = plain && meansNothingToShell(c);
  if (plain) return value;
  return "'" + ReplaceAll(value, "'", "'\\''") + "'";
}

std::string RenderHookCommand(const std::string& templ,
                              const std::map<std::string, std::string>& values) {
  // A template that can't be rendered gives the renderer's own reason, with
  // its positions in the template as written.
  if (std::string error = MustacheTemplateError(templ); !error.empty()) return error;
  // Each variable tag becomes a triple-brace tag of a value of its own,
  // quoted for its place. Past a change of delimiters, the tags are left to
  // the renderer, which quotes their values as words outside of quotes.
  std::string rewritten;
  std::map<std::string, std::string> quoted = values;
  QuotingTracker quoting;
  size_t pos = 0;
  int count = 0;
  while (pos < templ.size()) {
    size_t open = templ.find("{{", pos);
    if (open == std::string::npos) break;
    quoting.Feed(std::string_view(templ).substr(pos, open - pos));
    rewritten += templ.substr(pos, open - pos);
    bool triple = templ.compare(open, 3, "{{{") == 0;
    size_t close = templ.find(triple ? "}}}" : "}}", open + (triple ? 3 : 2));
    if (close == std::string::npos) {
      pos = open;
      break;
    }
    size_t end = close + (triple ? 3 : 2);
    std::string_view inside = std::string_view(templ).substr(open + 2, close - open - 2);
    if (!triple && TrimSpace(inside).starts_with("=")) {
      pos = open;
      break;
    }
    std::string name = triple ? "" : variableName(inside);
    auto value = values.find(name);
    if (!name.empty() && value != values.end() && !value->second.empty()) {
      std::string slot = "velum_hook_value_" + std::to_string(count++);
      quoted[slot] = quotedFor(quoting.Current(), value->second);
      rewritten += "{{{" + slot + "}}}";
    } else {
      rewritten += templ.substr(open, end - open);
    }
    pos = end;
  }
  rewritten += templ.substr(pos);
  return RenderMustache(rewritten, quoted, ShellWord);
}

}  // namespace velum
