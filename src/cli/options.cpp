/*
 * Turns the argument list into a map from option, command and positional names to a flag, a text,
 * a list or nothing. ParseCommandLine looks for a help request, then tries four hand-written
 * readers, and falls back on docopt with a grammar made from the usage text. A reader gives up on
 * what it does not fully recognise, so the grammar judges such lines and words the error. Both
 * ways should yield the same keys and value types, so a change to the usage text may need one in
 * emptyOptions and the readers.
 */
#include "cli/options.h"

#include <docopt.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>

#include "base/text.h"
#include "cli/usage.h"

namespace velum {

// A missing key and a value of another type both read as false, so asking this way for an option
// that holds text gives false even when it was given.
bool Options::Bool(const std::string& key) const {
  auto it = values.find(key);
  if (it == values.end()) return false;
  if (auto* b = std::get_if<bool>(&it->second)) return *b;
  return false;
}

// An option that was not given reads as "", the same as one given with an empty text; `values`
// itself keeps the two apart.
std::string Options::Text(const std::string& key) const {
  auto it = values.find(key);
  if (it == values.end()) return "";
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return "";
}

std::vector<std::string> Options::List(const std::string& key) const {
  auto it = values.find(key);
  if (it == values.end()) return {};
  if (auto* l = std::get_if<std::vector<std::string>>(&it->second)) return *l;
  return {};
}

// Keeps the type of each value for the formatter; an option that was not given becomes null
// instead of an empty text.
FmtArg ToFmtArg(const Options& options) {
  std::vector<std::pair<std::string, FmtArg>> entries;
  for (const auto& [key, value] : options.values) {
    if (auto* b = std::get_if<bool>(&value)) {
      entries.emplace_back(key, FmtArg(*b));
    } else if (auto* s = std::get_if<std::string>(&value)) {
      entries.emplace_back(key, FmtArg(*s));
    } else if (auto* l = std::get_if<std::vector<std::string>>(&value)) {
      entries.emplace_back(key, FmtArg(*l));
    } else {
      entries.emplace_back(key, FmtArg(nullptr));
    }
  }
  return FmtArg::Map(std::move(entries));
}

namespace {

// docopt.cpp reads an all-caps word with "_" (THEME_NAME) as a command, so
// the positional names are handed to it in angle brackets and mapped back.
constexpr const char* kPositionals[] = {"THEME_NAME", "VARIANT", "COMPONENT", "SETTING"};

// docopt.cpp reads the word "options" anywhere in a usage line as the
// [options] shortcut, so the command of that name is handed to it as this
// word and mapped back.
constexpr const char* kOptionsCommand = "theme-options";

// Builds the text docopt reads: the usage part up to "Where:", with its names rewritten, and then
// everything from "Options:" on. Both headings must be in kUsageText, in that order; without
// "Options:" the last substr would throw.
std::string grammar() {
  std::string text = kUsageText;
  size_t where = text.find("Where:");
  size_t options = text.find("Options:");
  std::string usage = text.substr(0, where);
  for (const char* name : kPositionals) {
    usage = ReplaceAll(usage, name, std::string("<") + name + ">");
  }
  // The longer pattern changes the command word alone and leaves the [options] shortcut as it is.
  usage = ReplaceAll(usage, "velum [options] options",
                     std::string("velum [options] ") + kOptionsCommand);
  return usage + text.substr(options);
}

// True for an option written without "=" that takes the next argument as its
// value (docopt also accepts unambiguous beginnings of long names).
bool takesNextArgument(const std::string& arg) {
  if (arg == "-p") return true;
  // The size test leaves out a bare "--" and short options; a form with "=" carries its value
  // already.
  if (arg.size() < 3 || arg.compare(0, 2, "--") != 0 || arg.find('=') != std::string::npos) {
    return false;
  }
  for (const char* name : {"--profiles", "--profiles-dir", "--color", "--schedule"}) {
    // Matches beginnings as well: "--prof" fits "--profiles", while an argument longer than the
    // name cannot be equal.
    if (std::string(name).compare(0, arg.size(), arg) == 0) return true;
  }
  return false;
}

// The arguments with the command word "options" (the first argument that is
// not an option or an option's value) renamed for the grammar.
std::vector<std::string> forGrammar(std::vector<std::string> args) {
  // In "--color never options" the value "never" is stepped over and "options" is renamed. In "use
  // options" the first word is "use", so the loop ends there and the second word keeps its
  // spelling.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") return args;
    if (!arg.empty() && arg[0] == '-') {
      if (takesNextArgument(arg)) ++i;
      continue;
    }
    if (arg == "options") args[i] = kOptionsCommand;
    return args;
  }
  return args;
}

// Help wins wherever it stands before "--", even in the place of an option's value, as in "--color
// -h".
bool asksForHelp(const std::vector<std::string>& args) {
  for (const auto& a : args) {
    if (a == "--") return false;
    if (a == "-h" || a == "--help") return true;
  }
  return false;
}

// The keys of every parse, with nothing given.
Options emptyOptions() {
  Options o;
  for (const char* command : {"use", "try", "get", "cache", "clear", "init", "reapply", "restore",
                              "status", "list", "version", "update"}) {
    o.values[command] = false;
  }
  o.values["--all-profiles"] = false;
  o.values["--skip-manifest-source"] = false;
  o.values["--keep"] = false;
  o.values["--offline"] = false;
  o.values["--replace-edits"] = false;
  o.values["--check"] = false;
  o.values["--log"] = false;
  // The theme options commands.
  o.values["options"] = false;
  o.values["set"] = false;
  o.values["--json"] = false;
  o.values["--names"] = false;
  // An empty monostate marks an option as not given, which differs from an empty text.
  o.values["--profiles"] = std::monostate{};
  o.values["--profiles-dir"] = std::monostate{};
  o.values["--browser"] = std::monostate{};
  o.values["--color"] = std::monostate{};
  o.values["--schedule"] = std::monostate{};
  for (const char* name : kPositionals) o.values[name] = std::monostate{};
  // Must follow the loop above, which sets this key to nothing; SETTING holds a list, empty when
  // no setting is given.
  o.values["SETTING"] = std::vector<std::string>{};
  return o;
}

}  // namespace

std::optional<Options> parseVersionLine(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2 || args[0] != "version") return std::nullopt;
  // A word that begins with "-" may be an option, so the grammar has to judge it.
  if (args.size() == 2 && (args[1].empty() || args[1][0] == '-')) return std::nullopt;
  Options o = emptyOptions();
  o.values["version"] = true;
  if (args.size() == 2) o.values["COMPONENT"] = args[1];
  return o;
}

// Takes its words in any order. A repeated word fails the "not yet seen" part of its test and
// falls through to the last branch, which leaves the line to the grammar.
std::optional<Options> parseStatusLine(const std::vector<std::string>& args) {
  constexpr std::string_view kDirEquals = "--profiles-dir=";
  bool status = false;
  bool offline = false;
  std::optional<std::string> dir;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "status" && !status) {
      status = true;
    } else if (arg == "--offline" && !offline) {
      offline = true;
    } else if (arg == "--profiles-dir" && !dir && i + 1 < args.size() && !args[i + 1].empty() &&
               args[i + 1][0] != '-') {
      // Steps over the value too, so that a directory called "status" is not read as the command.
      dir = args[++i];
    } else if (arg.size() > kDirEquals.size() &&
               arg.compare(0, kDirEquals.size(), kDirEquals) == 0 && !dir) {
      dir = arg.substr(kDirEquals.size());
    } else {
      return std::nullopt;
    }
  }
  // Options without the command word are no status line.
  if (!status) return std::nullopt;
  Options o = emptyOptions();
  o.values["status"] = true;
  o.values["--offline"] = offline;
  if (dir) o.values["--profiles-dir"] = *dir;
  return o;
}

// Accepts exactly two words; one more option or name sends the line to the grammar.
std::optional<Options> parseGetLine(const std::vector<std::string>& args) {
  if (args.size() != 2 || args[0] != "get") return std::nullopt;
  if (args[1].empty() || args[1][0] == '-') return std::nullopt;
  Options o = emptyOptions();
  o.values["get"] = true;
  o.values["THEME_NAME"] = args[1];
  return o;
}

// Sorts the arguments into flags, valued options and positionals, then checks that the positionals
// are "use", a theme and perhaps a variant. Options may stand before, between or after them.
std::optional<Options> parseUseLine(const std::vector<std::string>& args) {
  // Options that take a value: the name as written (short or long) -> key.
  constexpr std::pair<std::string_view, std::string_view> kValued[] = {
      {"-p", "--profiles"},
      {"--profiles", "--profiles"},
      {"--profiles-dir", "--profiles-dir"},
      {"--browser", "--browser"},
  };
  constexpr std::pair<std::string_view, std::string_view> kFlags[] = {
      {"-a", "--all-profiles"},
      {"--all-profiles", "--all-profiles"},
      {"--skip-manifest-source", "--skip-manifest-source"},
      {"--replace-edits", "--replace-edits"},
  };
  Options o = emptyOptions();
  // Holds keys, not spellings, so "-p a --profiles b" counts as a repeat and is left to the
  // grammar.
  std::set<std::string_view> given;
  std::vector<std::string> positionals;
  // A value that looks like an option, or none at all, is left to the grammar.
  auto plainValue = [](const std::string& value) { return !value.empty() && value[0] != '-'; };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument is kept as a positional here and refused after the loop.
    if (arg.empty() || arg[0] != '-') {
      positionals.push_back(arg);
      continue;
    }
    bool known = false;
    for (const auto& [name, key] : kFlags) {
      if (arg != name) continue;
      if (!given.insert(key).second) return std::nullopt;
      o.values[std::string(key)] = true;
      known = true;
    }
    for (const auto& [name, key] : kValued) {
      // A flag or valued option was matched already. This also ends the search once a value has
      // been taken and i has moved on.
      if (known) break;
      std::string value;
      if (arg == name) {
        if (i + 1 >= args.size() || !plainValue(args[i + 1])) return std::nullopt;
        value = args[++i];
      } else if (name.starts_with("--") && arg.size() > name.size() + 1 &&
                 arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=') {
        // The "=" right behind the name tells "--profiles=x" from "--profiles-dir=x", which has
        // "-" at that place. Short names are left out of this form.
        value = arg.substr(name.size() + 1);
        if (!plainValue(value)) return std::nullopt;
      } else {
        continue;
      }
      if (!given.insert(key).second) return std::nullopt;
      o.values[std::string(key)] = value;
      known = true;
    }
    if (!known) return std::nullopt;
  }
  // The count includes the word "use" itself, so two or three positionals mean one or two names.
  if (positionals.size() < 2 || positionals.size() > 3 || positionals[0] != "use") {
    return std::nullopt;
  }
  for (size_t k = 1; k < positionals.size(); ++k) {
    if (positionals[k].empty()) return std::nullopt;
  }
  o.values["use"] = true;
  o.values["THEME_NAME"] = positionals[1];
  // Without a third word VARIANT stays at "not given" from emptyOptions.
  if (positionals.size() == 3) o.values["VARIANT"] = positionals[2];
  return o;
}

ParseOutcome ParseCommandLine(const std::vector<std::string>& args) {
  ParseOutcome outcome;
  // Comes first because docopt is called with its own help handling switched off.
  if (asksForHelp(args)) {
    outcome.kind = ParseOutcome::Kind::Help;
    return outcome;
  }
  // The command lines that start and script most often are read without
  // building the grammar, which costs more than the rest of a short run:
  // "version" alone, "status" and "use" with the options scripts give them,
  // "get THEME_NAME" alone.
  for (auto* shortcut : {parseVersionLine, parseStatusLine, parseGetLine, parseUseLine}) {
    // The first reader that accepts the line wins. They require different command words, so their
    // order affects speed and not the result.
    if (auto v = shortcut(args)) {
      outcome.kind = ParseOutcome::Kind::Parsed;
      outcome.options = std::move(*v);
      return outcome;
    }
  }
  return parseWithGrammar(args);
}

ParseOutcome parseWithGrammar(const std::vector<std::string>& args) {
  ParseOutcome outcome;
  // Built at the first call that needs it and kept for later ones.
  static const std::string doc = grammar();
  std::map<std::string, docopt::value> parsed;
  try {
    // Throws when the arguments do not fit the usage; the handlers below turn that into a message
    // and leave `kind` at its initial value.
    parsed = docopt::docopt_parse(doc, forGrammar(args), /*help=*/false, /*version=*/false);
  } catch (const docopt::DocoptArgumentError& e) {
    outcome.message = e.what();
    return outcome;
  } catch (const std::exception& e) {
    outcome.message = e.what();
    return outcome;
  }
  for (const auto& [rawKey, value] : parsed) {
    std::string key = rawKey;
    // "<THEME_NAME>" becomes "THEME_NAME" again; the size test keeps a bare "<>" from becoming an
    // empty key.
    if (key.size() > 2 && key.front() == '<' && key.back() == '>')
      key = key.substr(1, key.size() - 2);
    if (key == kOptionsCommand) key = "options";
    if (value.isBool()) {
      outcome.options.values[key] = value.asBool();
    } else if (value.isString()) {
      outcome.options.values[key] = value.asString();
    } else if (value.isStringList()) {
      outcome.options.values[key] = value.asStringList();
    } else if (value.isLong()) {
      // docopt gives a count for a flag that may be repeated; here 0 becomes false and 2 becomes
      // true.
      outcome.options.values[key] = value.asLong() > 0;
    } else {
      outcome.options.values[key] = std::monostate{};
    }
  }
  // docopt.cpp reads the "- $HOME/..." description lines of the options as
  // an option named "-"; it is not one.
  outcome.options.values.erase("-");
  outcome.kind = ParseOutcome::Kind::Parsed;
  return outcome;
}

// Returns just for a line that was parsed. Help goes to stdout with exit code 0; an invalid line
// gets its message and the usage section on stderr with exit code 1.
Options ParseCommandLineOrExit(const std::vector<std::string>& args, const std::string& version) {
  ParseOutcome outcome = ParseCommandLine(args);
  switch (outcome.kind) {
    case ParseOutcome::Kind::Parsed: return outcome.options;
    case ParseOutcome::Kind::Help:
      std::fputs(kUsageText, stdout);
      std::fputs("\n", stdout);
      std::fflush(stdout);
      // std::exit does not return, so control cannot run on into the next case.
      std::exit(0);
    case ParseOutcome::Kind::Invalid: break;
  }
  std::string out;
  if (!outcome.message.empty()) out += outcome.message + "\n";
  out += UsageSection() + "\n";
  std::fputs(out.c_str(), stderr);
  std::fflush(stdout);
  std::exit(1);
}

}  // namespace velum
