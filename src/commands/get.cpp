#include "commands/get.h"

namespace velum {

Status RunCommandGet(const Options& options) {
  return Error("the get command is not available yet");
}

}  // namespace velum
