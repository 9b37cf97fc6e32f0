#include "platform/foreground.h"

#include <cstdlib>

#include "platform/fs.h"

namespace velum {

namespace {

// The folder RemoveAtExit names; empty when none.
std::string& folderToRemove() {
  static std::string* path = new std::string();
  return *path;
}

void removeFolderAtExit() {
  if (!folderToRemove().empty()) (void)RemoveAll(folderToRemove());
}

}  // namespace

void RemoveAtExit(const std::string& path) {
  static bool registered = false;
  if (!registered) {
    std::atexit(removeFolderAtExit);
    registered = true;
  }
  folderToRemove() = path;
}

void CancelRemoveAtExit() {
  folderToRemove().clear();
}

}  // namespace velum
