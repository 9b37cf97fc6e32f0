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

// A table of a library's functions, or why it could not be had.
template <typename Api>
struct LibraryApi {
  Api api{};
  std::string failure;  // empty when loaded
};

// Opens the library and fills the table with `resolve(library, api,
// firstMissing)`; a missing function is a failure.
template <typename Api, typename Resolve>
LibraryApi<Api> LoadLibraryApi(const std::string& name, Resolve resolve) {
  LibraryApi<Api> out;
  auto opened = OpenLibrary(name);
  if (!opened.ok()) {
    out.failure = opened.error().text();
    return out;
  }
  std::string missing;
  resolve(*opened, out.api, missing);
  if (!missing.empty()) out.failure = "couldn't load " + name + ": missing function " + missing;
  return out;
}

}  // namespace velum
