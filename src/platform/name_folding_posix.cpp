#include "platform/name_folding.h"

namespace velum {

bool FileNamesFold() {
  return false;
}

std::string SpellingOnDisk(const std::string& path) {
  return path;
}

}  // namespace velum
