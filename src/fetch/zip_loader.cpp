#include "fetch/zip_loader.h"

#include <mutex>
#include <string>

#include "platform/library.h"

namespace velum {

namespace {

constexpr const char* kLibraryName = "libzip.so.4";

struct Loaded {
  ZipApi api{};
  std::string failure;  // empty when loaded
};

Loaded load() {
  Loaded l;
  auto opened = OpenLibrary(kLibraryName);
  if (!opened.ok()) {
    l.failure = opened.error().text();
    return l;
  }
  void* library = *opened;
  std::string missing;
  ZipApi& a = l.api;
  ResolveFunction(library, "zip_open", a.open, missing);
  ResolveFunction(library, "zip_discard", a.discard, missing);
  ResolveFunction(library, "zip_get_num_entries", a.get_num_entries, missing);
  ResolveFunction(library, "zip_get_name", a.get_name, missing);
  ResolveFunction(library, "zip_get_error", a.get_error, missing);
  ResolveFunction(library, "zip_stat_init", a.stat_init, missing);
  ResolveFunction(library, "zip_stat_index", a.stat_index, missing);
  ResolveFunction(library, "zip_fopen_index", a.fopen_index, missing);
  ResolveFunction(library, "zip_fread", a.fread, missing);
  ResolveFunction(library, "zip_fclose", a.fclose, missing);
  ResolveFunction(library, "zip_file_get_error", a.file_get_error, missing);
  ResolveFunction(library, "zip_file_get_external_attributes", a.file_get_external_attributes,
                  missing);
  ResolveFunction(library, "zip_error_init_with_code", a.error_init_with_code, missing);
  ResolveFunction(library, "zip_error_strerror", a.error_strerror, missing);
  ResolveFunction(library, "zip_error_fini", a.error_fini, missing);
  if (!missing.empty()) {
    l.failure = std::string("couldn't load ") + kLibraryName + ": missing function " + missing;
  }
  return l;
}

}  // namespace

Result<const ZipApi*> LoadZip() {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = load(); });
  if (!loaded.failure.empty()) return Error(loaded.failure);
  return &loaded.api;
}

}  // namespace velum
