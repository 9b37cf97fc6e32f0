#include "commands/use.h"

namespace velum {

Status RunCommandUse(const Options& options, int indent) {
  return Error("the use command is not available yet");
}

}  // namespace velum
