// What a theme's user.js says about the preferences it names: a description
// for each (from its comments) and the value its active line gives.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velum {

// velum's own lines at the end of a profile's user.js: the options set with
// `velum set`, between these two lines.
inline constexpr std::string_view kChosenBlockStart =
    "// velum: options set with `velum set` (they override the lines above)";
inline constexpr std::string_view kChosenBlockEnd =
    "// velum: end of the options set with `velum set`";
// A theme's line for a preference that velum's block sets is kept behind
// this mark, so that it stays readable and no preference has two effective
// lines.
inline constexpr std::string_view kOverriddenMark = "// velum: set below: ";

struct PrefNote {
  // The comment at the end of its line, else the comment lines right above
  // it, else the comment above the paragraph's first preference; as written
  // (not made visible yet). Empty when there is none: a heading names a
  // group of preferences, it describes none of them.
  std::string description;
  // The nearest heading comment above ("// == Tabs ==" and the like).
  std::string heading;
  // The value's source text of its last active (not commented-out) line.
  std::optional<std::string> value;
};

// By preference name, for every user_pref line, active or commented out.
// velum's block is left out and marked lines count as the theme's active
// ones.
std::map<std::string, PrefNote> ReadPrefNotes(std::string_view userJS);

}  // namespace velum
