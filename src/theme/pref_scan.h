// Finding the Firefox preferences a stylesheet tests in its @media and
// @supports conditions: -moz-pref("NAME"), -moz-pref("NAME", "VALUE"),
// -moz-bool-pref("NAME") and the older media feature (-moz-bool-pref: "NAME"),
// also inside not, and, or. Comments and strings elsewhere are skipped, so
// that text which only looks like a condition counts for nothing. One pass
// over the text, no backtracking.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velum {

// How the stylesheets test one preference.
struct PrefUse {
  bool bare = false;                // tested on its own (true or false)
  std::vector<std::string> values;  // compared to these texts, each once, in order of finding
};

struct StylesheetScan {
  std::map<std::string, PrefUse> prefs;  // by preference name
  std::vector<std::string> imports;      // the addresses of its @import rules, in order
};

// Adds what the stylesheet tests to `into` (several stylesheets may be
// scanned into one result).
void ScanStylesheet(std::string_view css, StylesheetScan& into);

}  // namespace velum
