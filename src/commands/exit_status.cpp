#include "commands/exit_status.h"

namespace velum {

namespace {
int& exitStatus() {
  static int status = 0;
  return status;
}
}  // namespace

void SetExitStatus(int status) {
  exitStatus() = status;
}

int ExitStatus() {
  return exitStatus();
}

}  // namespace velum
