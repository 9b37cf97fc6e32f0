#include "base/paths.h"

namespace velum {

PathStyle NativePathStyle() {
  return PathStyle::Windows;
}

char PathSeparator() {
  return '\\';
}

}  // namespace velum
