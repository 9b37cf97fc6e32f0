// The parsed command line: a map from key ("use", "--profiles", "THEME_NAME")
// to true/false, a text, a list of texts (SETTING...) or nothing.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/format.h"

namespace velum {

struct Options {
  using Value = std::variant<std::monostate, bool, std::string, std::vector<std::string>>;
  std::map<std::string, Value> values;

  // False for a key that is absent or holds no true/false.
  bool Bool(const std::string& key) const;
  // The empty text for a key that is absent or holds no text.
  std::string Text(const std::string& key) const;
  // The texts of a repeated argument; empty for a key that holds none.
  std::vector<std::string> List(const std::string& key) const;
};

FmtArg ToFmtArg(const Options& options);

struct ParseOutcome {
  enum class Kind { Parsed, Help, Invalid };
  Kind kind = Kind::Invalid;
  Options options;
  std::string message;  // the parser's complaint, for Invalid
};

// Parses arguments (without the program name) against the usage text.
ParseOutcome ParseCommandLine(const std::vector<std::string>& args);

// The options of "version [COMPONENT]", made without the general parser;
// nothing for any other command line.
std::optional<Options> parseVersionLine(const std::vector<std::string>& args);

// The options of "status" with no options but "--offline" and
// "--profiles-dir", each written out in full and given at most once, made
// without the general parser; nothing for any other command line.
std::optional<Options> parseStatusLine(const std::vector<std::string>& args);

// The options of "get THEME_NAME" with no options (a THEME_NAME not
// beginning with "-"), made without the general parser; nothing for any
// other command line.
std::optional<Options> parseGetLine(const std::vector<std::string>& args);

// The options of "use THEME_NAME [VARIANT]" with no options but
// "--all-profiles" (or "-a"), "--profiles" (or "-p"), "--profiles-dir",
// "--browser", "--skip-manifest-source" and "--replace-edits", each written
// out in full and given at most once, made without the general parser;
// nothing for any other command line.
std::optional<Options> parseUseLine(const std::vector<std::string>& args);

// Parses through the docopt grammar alone (no help check, no shortcut).
ParseOutcome parseWithGrammar(const std::vector<std::string>& args);

// Parses, or ends the process as a bad command line does: help on standard
// output with status 0, the complaint and the usage section on standard
// error with status 1.
Options ParseCommandLineOrExit(const std::vector<std::string>& args, const std::string& version);

}  // namespace velum
