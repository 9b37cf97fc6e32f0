// The question that asks for consent before a theme's command runs. The
// command's own text must never pass for velum's: a command of one line that
// fits on the screen is shown after "Run this command?"; any other is shown
// as numbered lines (runs of empty lines as one line with their count, long
// lines wrapped) below a heading that gives the count of lines, and the last
// line, velum's own, asks again with the count and with what was left out.
#pragma once

#include <cstddef>
#include <string>

namespace velum {

// The question for `command` on a terminal of `columns` by `rows`; every
// control character is made visible. The caller adds the "(y/N)".
std::string HookQuestion(const std::string& command, size_t columns, size_t rows);

}  // namespace velum
