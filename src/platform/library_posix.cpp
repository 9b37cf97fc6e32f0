#include "platform/library.h"

#include <dlfcn.h>

namespace velum {

Result<void*> OpenLibrary(const std::string& name) {
  void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    return Error("couldn't load " + name + ": " + (why ? why : "unknown error"));
  }
  return library;
}

void* LibrarySymbol(void* library, const char* symbol) {
  return dlsym(library, symbol);
}

}  // namespace velum
