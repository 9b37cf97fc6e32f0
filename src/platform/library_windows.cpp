#include "platform/library.h"

#include <windows.h>

#include "platform/wide.h"

namespace velum {

Result<void*> OpenLibrary(const std::string& name) {
  HMODULE library = LoadLibraryW(Widen(name).c_str());
  if (!library) return Error("couldn't load " + name + ": " + WindowsReason(GetLastError()));
  return reinterpret_cast<void*>(library);
}

void* LibrarySymbol(void* library, const char* symbol) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), symbol));
}

}  // namespace velum
