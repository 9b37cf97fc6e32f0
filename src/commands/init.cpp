#include "commands/init.h"

namespace velum {

Status RunCommandInit(const Options& options) {
  return Error("the init command is not available yet");
}

}  // namespace velum
