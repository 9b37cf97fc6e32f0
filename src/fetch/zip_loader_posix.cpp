#include "fetch/zip_loader.h"

#include <string>

#include "platform/library.h"

namespace velum {

namespace {

LibraryApi<ZipApi> load() {
  return LoadLibraryApi<ZipApi>("libzip.so.4", [](void* library, ZipApi& a, std::string& missing) {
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
  });
}

}  // namespace

Result<const ZipApi*> LoadZip() {
  static const LibraryApi<ZipApi> loaded = load();  // once per process
  if (!loaded.failure.empty()) return Error(loaded.failure);
  return &loaded.api;
}

}  // namespace velum
