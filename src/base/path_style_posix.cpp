#include "base/paths.h"

namespace velum {

PathStyle NativePathStyle() {
  return PathStyle::Posix;
}

char PathSeparator() {
  return '/';
}

}  // namespace velum
