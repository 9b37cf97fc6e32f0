#include "base/error.h"

#include <cerrno>

namespace velum {

bool IsNotFound(const Error& e) {
  return e.root().code() == ENOENT;
}

}  // namespace velum
