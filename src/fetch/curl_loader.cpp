#include "fetch/curl_loader.h"

#include <mutex>
#include <string>

#include "platform/library.h"

namespace velum {

namespace {

constexpr const char* kLibraryName = "libcurl.so.4";

struct Loaded {
  CurlApi api{};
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
  CurlApi& a = l.api;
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
  std::string optional;
  ResolveFunction(library, "curl_url_strerror", a.url_strerror, optional);
  if (!missing.empty()) {
    l.failure = std::string("couldn't load ") + kLibraryName + ": missing function " + missing;
    return l;
  }
  CURLcode rc = a.global_init(CURL_GLOBAL_DEFAULT);
  if (rc != CURLE_OK) {
    l.failure = std::string("couldn't initialise ") + kLibraryName + ": " + a.easy_strerror(rc);
  }
  return l;
}

}  // namespace

Result<const CurlApi*> LoadCurl() {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = load(); });
  if (!loaded.failure.empty()) return Error(loaded.failure);
  return &loaded.api;
}

}  // namespace velum
