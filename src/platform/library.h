// Shared libraries opened at run time, so that a run pays for a library only
// when it uses it.
#pragma once

#include <string>

#include "base/error.h"

namespace velum {

// Opens a shared library by its file name (for example "libcurl.so.4"). The
// library stays loaded for the rest of the process.
Result<void*> OpenLibrary(const std::string& name);

// The address of a symbol of an opened library, or nullptr.
void* LibrarySymbol(void* library, const char* symbol);

// Looks a function up into `out`; remembers the first name missing.
template <typename Fn>
void ResolveFunction(void* library, const char* symbol, Fn& out, std::string& firstMissing) {
  out = reinterpret_cast<Fn>(LibrarySymbol(library, symbol));
  if (!out && firstMissing.empty()) firstMissing = symbol;
}

}  // namespace velum
