#include "commands/reapply.h"

namespace velum {

Status RunCommandReapply(const Options& options) {
  return Error("the reapply command is not available yet");
}

}  // namespace velum
