#include "fetch/curl_loader.h"

#include <string>

#include "platform/library.h"

namespace velum {

namespace {

constexpr const char* kLibraryName = "libcurl.so.4";

LibraryApi<CurlApi> load() {
  auto loaded =
      LoadLibraryApi<CurlApi>(kLibraryName, [](void* library, CurlApi& a, std::string& missing) {
        ResolveFunction(library, "curl_global_init", a.global_init, missing);
        ResolveFunction(library, "curl_easy_init", a.easy_init, missing);
        ResolveFunction(library, "curl_easy_setopt", a.easy_setopt, missing);
        ResolveFunction(library, "curl_easy_perform", a.easy_perform, missing);
        ResolveFunction(library, "curl_easy_getinfo", a.easy_getinfo, missing);
        ResolveFunction(library, "curl_easy_cleanup", a.easy_cleanup, missing);
        ResolveFunction(library, "curl_easy_strerror", a.easy_strerror, missing);
        ResolveFunction(library, "curl_url", a.url, missing);
        ResolveFunction(library, "curl_url_set", a.url_set, missing);
        ResolveFunction(library, "curl_url_get", a.url_get, missing);
        ResolveFunction(library, "curl_url_cleanup", a.url_cleanup, missing);
        ResolveFunction(library, "curl_free", a.free, missing);
        ResolveFunction(library, "curl_slist_append", a.slist_append, missing);
        ResolveFunction(library, "curl_slist_free_all", a.slist_free_all, missing);
        std::string optional;  // older libraries lack it
        ResolveFunction(library, "curl_url_strerror", a.url_strerror, optional);
      });
  if (!loaded.failure.empty()) return loaded;
  CURLcode rc = loaded.api.global_init(CURL_GLOBAL_DEFAULT);
  if (rc != CURLE_OK) {
    loaded.failure =
        std::string("couldn't initialise ") + kLibraryName + ": " + loaded.api.easy_strerror(rc);
  }
  return loaded;
}

}  // namespace

Result<const CurlApi*> LoadCurl() {
  static const LibraryApi<CurlApi> loaded = load();  // once per process
  if (!loaded.failure.empty()) return Error(loaded.failure);
  return &loaded.api;
}

}  // namespace velum
