// The exit status of a command that did its work without failing but has
// something to tell a script by it (such as `velum update --check`: whether
// anything would move). 0 unless a command sets another.
#pragma once

namespace velum {

void SetExitStatus(int status);
int ExitStatus();

}  // namespace velum
