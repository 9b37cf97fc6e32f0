// The order in which mapping keys are written to YAML files: texts compare
// character by character, but runs of digits compare by their value, so
// that profile2 comes before profile10.
#pragma once

#include <string_view>

namespace velum {

// True when `a` comes before `b`: at the first character where they differ,
// two letters compare by code point, a non-letter comes before a letter,
// and otherwise the runs of digits that begin there compare by value (the
// shorter run first when the values are equal). A text that is the
// beginning of another comes first.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace velum
